#pragma once
// A limit on what the user may type into a text field, not on what the page
// puts there: a value longer than the limit, read from a settings file, is
// shown and saved whole. (The toolkit's own limit on GTK refuses such a text
// outright, which would empty the field and lose the stored value at the
// next save.)

class wxTextCtrl;

// Keys that would grow the text past `length` characters are swallowed and a
// paste takes only what still fits.
void LimitTyping(wxTextCtrl* field, int length);
