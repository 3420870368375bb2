// fake-web-server: serves canned web answers on 127.0.0.1 for manual runs of the program.
//
//   fake-web-server FIXTURES        (a routes.json file, or a folder holding one)
//
// It prints the line QUILLMERE_WEB_BASE=http://127.0.0.1:<port>, which pointed at the
// program sends every web service there, each under its own prefix (see docs/platform.md),
// then one line per request. routes.json is an array of routes:
//
//   {"method": "GET", "path": "/lyrics/api/get", "status": 200,
//    "headers": {"Content-Type": "application/json"},
//    "body": {...} or "text", "file": "a file beside routes.json",
//    "chunks": ["data: {...}\n\n", ...], "delay": 0.5, "interval": 0.2,
//    "ending": "complete" | "cut" | "hold", "fail": "close" | "silent"}
//
// Only "path" is required. A path ending in "*" matches every path that starts with the
// rest. Routes with the same method and path answer in turn, the last one for good.

#include "FakeWebServer.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 2) {
        err << "usage: fake-web-server FIXTURES (a routes.json file or a folder holding one)\n";
        return 2;
    }
    QString file = arguments.at(1);
    if (QFileInfo(file).isDir())
        file += QStringLiteral("/routes.json");

    Testing::FakeWebServer server;
    if (!server.isListening()) {
        err << "fake-web-server: cannot listen on 127.0.0.1\n";
        return 1;
    }
    QString error;
    if (!server.load(file, &error)) {
        err << "fake-web-server: " << error << '\n';
        return 1;
    }
    QObject::connect(&server, &Testing::FakeWebServer::requestReceived, &server,
                     [&out](const Testing::FakeWebServer::Request& request) {
                         out << request.method << ' ' << request.path
                             << (request.query.isEmpty() ? QByteArray() : '?' + request.query) << Qt::endl;
                     });
    out << "QUILLMERE_WEB_BASE=" << server.baseUrl().toString() << Qt::endl;
    return app.exec();
}
