// The yardstick for the program's start-up: the least a Qt Widgets program
// of the same size does before its first frame. One window as large as the
// main window, in its back colour and style, with one label showing a text,
// so that it pays for Qt, its platform plugin and its font set-up too.

#include <QApplication>
#include <QLabel>
#include <QPalette>
#include <QStyleFactory>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Baseline"));
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0xC0));
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    window.resize(1129, 697);

    QLabel label(QStringLiteral("Choose your question:"), &window);
    label.setGeometry(24, 16, 265, 41);

    window.show();
    return QApplication::exec();
}
