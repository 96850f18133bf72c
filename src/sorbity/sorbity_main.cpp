// The viewer program: the page is decided before the toolkit and the web
// engine start, and the application object is made for it.
#include "sorbity_app.h"

int main(int argc, char** argv) { return RunSorbity(argc, argv); }
