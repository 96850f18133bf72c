http://intra.example.test/
function FindProxyForURL(url, host) {
 if (isPlainHostName(host) || dnsDomainIs(host, '.example.test')) return 'DIRECT';
 if (shExpMatch(url, '*.example.*') && isInNet(dnsResolve(host), '10.0.0.0', '255.0.0.0')) return 'PROXY a:1';
 if (weekdayRange('MON','FRI') && timeRange(8, 18)) return 'SOCKS s:1080';
 return myIpAddress();
}