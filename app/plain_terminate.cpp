// What runs when an exception escapes, and where the library would throw
// one: a plain abort.
//
// The tool catches no exception (it is compiled without them), so whatever
// the library would throw (out of memory, a length past its limit) ends it.
// libstdc++'s default handler prints the exception's demangled type name to
// stderr and then aborts. A GUI program has no stderr to read, and linked
// statically that handler brings the demangler and printf's formatting with
// it, about a quarter of the exe; the library's own throwing helpers bring
// its exception classes and their texts, a fifth of what is left. Defining
// them here keeps the library's copies out; the end is the same abort.
#include <cstdlib>
#include <exception>

#if defined(__GLIBCXX__)
#include <bits/functexcept.h>

namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx

namespace std {
void __throw_bad_exception() { std::abort(); }
void __throw_bad_alloc() { std::abort(); }
void __throw_bad_array_new_length() { std::abort(); }
void __throw_bad_cast() { std::abort(); }
void __throw_bad_typeid() { std::abort(); }
void __throw_logic_error(const char*) { std::abort(); }
void __throw_domain_error(const char*) { std::abort(); }
void __throw_invalid_argument(const char*) { std::abort(); }
void __throw_length_error(const char*) { std::abort(); }
void __throw_out_of_range(const char*) { std::abort(); }
void __throw_out_of_range_fmt(const char*, ...) { std::abort(); }
void __throw_runtime_error(const char*) { std::abort(); }
void __throw_range_error(const char*) { std::abort(); }
void __throw_overflow_error(const char*) { std::abort(); }
void __throw_underflow_error(const char*) { std::abort(); }
void __throw_system_error(int) { std::abort(); }
void __throw_bad_function_call() { std::abort(); }
}  // namespace std
#endif
