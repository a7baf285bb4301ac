// The yardstick of the start-up benchmark: a plain Qt window of the main window's size, with
// nothing in it.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("bare Qt window"));
    window.resize(872, 550);
    window.show();
    return application.exec();
}
