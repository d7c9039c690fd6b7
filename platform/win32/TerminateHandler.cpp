// libstdc++'s default terminate handler writes the uncaught exception's type
// to stderr, which a windowed program has not got, and links the library's
// demangler to name it: code that every start reads from the file with the
// rest. Defined here, in an object the program links itself, it takes the
// library's place and ends the program as that one does after its message,
// with abort(), so that a crash is still reported as one.

#include <cstdlib>

namespace __gnu_cxx {

void __verbose_terminate_handler();

void __verbose_terminate_handler()
{
    std::abort();
}

}  // namespace __gnu_cxx
