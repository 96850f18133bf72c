#pragma once
// A walk over an XML document's markup with expat before the toolkit builds its tree
// of it. The toolkit's tree is built and freed recursively, and an indented save of it
// takes time that grows with the square of the nesting, so a document nested
// thousands of levels deep is refused here, long before that, as is one that does not
// parse at all.

#include <string>
#include <string_view>

namespace v7::platform {

struct XmlMarkupCheck {
    bool bWellFormed = false;  // parsed to its end
    bool bTooDeep = false;     // an element deeper than the limit; the walk stopped there
    bool bDoctype = false;     // a document type declaration
    std::string strError;      // expat's words for the first fault, empty without one
    unsigned long nLine = 0;   // the line of that fault
};

// `maxDepth` counts the root element as 1.
XmlMarkupCheck CheckXmlMarkup(std::string_view bytes, int maxDepth);

}  // namespace v7::platform
