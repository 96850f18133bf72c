// What every local page of the client shares: the channel of commands through the page's
// title, and the page's texts in its language.
// Commands go to the client through the title, one title at a time: "|"
// and "," inside a field travel as "!@#1" and "!@#2". The client resets
// the title to "@@@" once it has read it.
var queue = [], timer = 0;
function Esc(value) { return String(value).split("|").join("!@#1").split(",").join("!@#2"); }
function Send(command) { queue.push(command); if (!timer) timer = setTimeout(Flush, 0); }
function Flush() {
  timer = 0;
  if (!queue.length) return;
  var title = queue.shift();
  if (document.title === title) { document.title = "@@@"; queue.unshift(title); timer = setTimeout(Flush, 120); return; }
  document.title = title;
  if (queue.length) timer = setTimeout(Flush, 120);
}
function ResetTitle() { document.title = "@@@"; }
// Texts of the page's language: "key=value" lines.
function LoadLangMsgResponse(text) {
  text.split("\n").forEach(function (line) {
    var at = line.indexOf("=");
    if (at <= 0) return;
    var nodes = document.querySelectorAll('[data-lang="' + line.substring(0, at).trim() + '"]');
    for (var i = 0; i < nodes.length; ++i) nodes[i].textContent = line.substring(at + 1);
  });
}
