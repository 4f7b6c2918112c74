#include "HeapTuning.h"
#include "MainWindow.h"

#include <QApplication>
#include <QCommandLineParser>

int main(int argc, char** argv)
{
    Tessora::HeapTuning::keepFreedMemory();
    QApplication app(argc, argv);
    // The desktop matches the window to its menu entry and icon by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.harnwick.tessora"));
    // --version names the program as it is started; the window then takes the
    // name its settings are kept under.
    QCoreApplication::setApplicationName(QStringLiteral("tessora"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TESSORA_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate(
        "main", "Design, store and search limb regeneration experiments."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(
        QStringLiteral("file"),
        QCoreApplication::translate("main", "The library file (.ldb) to open."),
        QStringLiteral("[file]"));
    parser.process(app);

    Tessora::MainWindow window(parser.positionalArguments().value(0));
    window.show();
    return app.exec();
}
