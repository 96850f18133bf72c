/* A component whose self-registration succeeds. */
int DllRegisterServer(void) { return 0; }
