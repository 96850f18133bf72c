/* A component whose self-registration fails with a negative status. */
int DllRegisterServer(void) { return (int)0x80004005u; }
