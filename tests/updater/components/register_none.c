/* A library without the self-registration export. */
int SomethingElse(void) { return 0; }
