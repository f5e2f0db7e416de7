// The cold-start benchmark's anchor: as little as a Qt Quick Controls window in the Material
// style with a label, a button and a text field needs, linked to nothing but Qt Quick.
// It prints the same first-frame line as the program when its first frame is drawn.
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QQmlApplicationEngine engine;
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreated, &app, [](QObject* object, const QUrl&) {
        auto* window = qobject_cast<QQuickWindow*>(object);
        if (!window) return;
        // Queued from the render thread, possibly more than once before the first is handled.
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [] {
            static bool reported = false;
            if (reported) return;
            reported = true;
            std::fprintf(stderr, "[APP] First frame\n");
            std::fflush(stderr);
        });
    });
    engine.loadData(R"(
        import QtQuick
        import QtQuick.Controls
        import QtQuick.Controls.Material
        import QtQuick.Layouts
        ApplicationWindow {
            width: 900; height: 700; visible: true
            Material.theme: Material.Dark
            ColumnLayout {
                anchors.centerIn: parent
                Label { text: "Notes" }
                Button { text: "Record" }
                TextField { placeholderText: "Search notes..." }
            }
        })");
    return app.exec();
}
