// A stand-in for the application library, loaded by a copy of the real program from the data
// folder beside it. Every start appends a line to the file named by QUILLORA_RESTART_PROBE_LOG:
// its process id and its arguments, joined by "|". The first start asks the runner to start
// the program again and ends the event loop; every later start only ends it.
#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTimer>
#include <cstddef>

#include "core/platform/quillora_host.h"

extern "C" QUILLORA_APP_EXPORT int quillora_app_main(QuilloraHost* host, int argc, char** argv) {
    QFile log(qEnvironmentVariable("QUILLORA_RESTART_PROBE_LOG"));
    const bool first = !log.exists();
    if (!log.open(QIODevice::Append)) return 1;
    QStringList fields{QString::number(QCoreApplication::applicationPid())};
    for (int i = 0; i < argc; ++i) fields << QString::fromLocal8Bit(argv[i]);
    log.write((fields.join(QLatin1Char('|')) + QLatin1Char('\n')).toUtf8());
    log.close();
    const bool canRestart = host->structSize >= offsetof(QuilloraHost, restartContext) + sizeof(void*);
    if (first && canRestart && host->requestRestart) host->requestRestart(host->restartContext);
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    return 0;
}
