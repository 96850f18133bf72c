// Text from outside goes into the log and the session log only as the argument
// of "%s". The build compiles this file once as the rule wants it (it must
// compile) and once for each function with the text as the format (each must
// be refused by the compiler).
#include "popups/session_info_wnd.h"
#include "popups/log_engine.h"

void WriteOutsideText(const char* outside) {
#if MISUSE == 1
    HxLogWrite(1, "format_rule", 1, outside);
#elif MISUSE == 2
    HxLogWriteA(1, "format_rule", 2, outside);
#elif MISUSE == 3
    SessionInfoWarn(outside);
#elif MISUSE == 4
    SessionInfoError(outside, 1);
#elif MISUSE == 5
    HxLogWrite(1, "format_rule", 5, "%d", outside);
#else
    HxLogWrite(1, "format_rule", 1, "%s", outside);
    HxLogWriteA(1, "format_rule", 2, "%s", outside);
    SessionInfoWarn("%s", outside);
    SessionInfoError("%s (%d)", outside, 1);
#endif
}
