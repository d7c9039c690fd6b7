// Runs the tests, then prints what they counted as the last line.

#include "tests/reliability/Figures.h"

#include <gtest/gtest.h>

#ifdef TREVNIK_QT_MAIN
#include <QApplication>
#endif

#include <filesystem>
#include <iostream>

int main(int argc, char** argv)
{
#ifdef TREVNIK_QT_MAIN
    // Constructed before the tests so that it exists throughout them; Qt takes its own options out
    // of argv first.
    QApplication application(argc, argv);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();

    std::string line = std::filesystem::path(argv[0]).filename().string() + ":";
    const auto& figures = trevnik::testing::reportedFigures();
    // Two figures a and b after the program name give "name: a; b".
    for (std::size_t i = 0; i < figures.size(); ++i)
        line += (i == 0 ? " " : "; ") + figures[i];
    if (figures.empty())
        line += " nothing counted";
    std::cout << line << std::endl;
    // A failed test still fails the process after the line is printed.
    return result;
}
