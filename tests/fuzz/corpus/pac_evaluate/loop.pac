http://a/
function FindProxyForURL(u, h) { for(;;){} }