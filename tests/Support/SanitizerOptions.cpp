// SPDX-License-Identifier: GPL-3.0-or-later
// Under a sanitizer build (VELMORA_SANITIZE), every test process reads the suppression files in
// tests/sanitizers and stops at the first report it does not suppress, so a report fails its
// test. The runtimes ask for these defaults before main; the environment may still add to them.
#if defined (VELMORA_SANITIZE_ADDRESS) || defined (VELMORA_SANITIZE_UNDEFINED) || defined (VELMORA_SANITIZE_THREAD)

#define VELMORA_SANITIZER_EXPORT extern "C" __attribute__ ((visibility ("default"), used))

#if defined (VELMORA_SANITIZE_ADDRESS)
// Leaks are not what these runs look for: the framework keeps singletons until exit.
VELMORA_SANITIZER_EXPORT const char* __asan_default_options()
{
    return "detect_leaks=0:halt_on_error=1:abort_on_error=1";
}
#endif

#if defined (VELMORA_SANITIZE_UNDEFINED)
VELMORA_SANITIZER_EXPORT const char* __ubsan_default_options()
{
    return "halt_on_error=1:print_stacktrace=1:suppressions=" VELMORA_SANITIZER_SUPPRESSIONS "/ubsan.supp";
}
#endif

#if defined (VELMORA_SANITIZE_THREAD)
VELMORA_SANITIZER_EXPORT const char* __tsan_default_options()
{
    return "halt_on_error=1:second_deadlock_stack=1:suppressions=" VELMORA_SANITIZER_SUPPRESSIONS "/tsan.supp";
}
#endif

#endif
