#include <QApplication>
#include <QDir>
#include <QLibrary>
#include <QQuickWindow>
#include <cstdio>

#include "main/quillora_host.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QQuickWindow window;
    window.setTitle(QStringLiteral("quillora"));
    window.setGeometry(10, 10, 1280, 720);

    QLibrary library(QCoreApplication::applicationDirPath() + QStringLiteral("/data/app"));
    auto entry = reinterpret_cast<decltype(&quillora_app_main)>(library.resolve("quillora_app_main"));
    if (!entry) {
        std::fprintf(stderr, "quillora: cannot load the application library: %s\n",
                     qPrintable(library.errorString()));
        return 1;
    }
    QuilloraHost host{};
    host.structSize = sizeof(QuilloraHost);
    host.mainWindow = &window;
    QList<QByteArray> args;
    for (int i = 1; i < argc; ++i) args << QByteArray(argv[i]);
    std::vector<char*> appArgv;
    for (auto& a : args) appArgv.push_back(a.data());
    if (entry(&host, static_cast<int>(appArgv.size()), appArgv.data()) != 0) return 1;
    window.show();
    return app.exec();
}
