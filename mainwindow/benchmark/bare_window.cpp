// The yardstick of startup_benchmark: a bare Qt Widgets window of the
// device's screen size, shown the way the program shows its main window,
// with the application attributes the program's main() sets.
#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    window.resize(1024, 600);
    window.show();
    return app.exec();
}
