// What runs when an exception escapes: a plain abort.
//
// libstdc++'s default handler prints the exception's demangled type name to
// stderr and then aborts. A GUI program has no stderr to read, and linked
// statically that handler brings the demangler and printf's formatting with
// it, about a quarter of the exe. Defining it here keeps the library's copy
// out; the end is the same abort.
#include <cstdlib>
#include <exception>

#if defined(__GLIBCXX__)
namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx
#endif
