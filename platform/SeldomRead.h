#pragma once
// Marks read-only data that a start does not read, such as the catalogs of
// other languages or a file written only on request. The linker puts it
// after the read-only data that every start reads, so that the pages of the
// program's file a start touches hold none of it.

#if defined(__ELF__)
#define TREVNIK_SELDOM_READ __attribute__((section(".rodata1")))
#elif defined(_WIN32) && defined(__GNUC__)
// The linker sorts a section's "$" groups by name after its own data.
#define TREVNIK_SELDOM_READ __attribute__((section(".rdata$zz")))
#else
#define TREVNIK_SELDOM_READ
#endif
