#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

namespace {

// The libraries a file names itself (its NEEDED entries), without their versions.
QStringList needed(const QString& file)
{
    QProcess readelf;
    readelf.start(QStringLiteral("readelf"), {QStringLiteral("-d"), QStringLiteral("-W"), file});
    if (!readelf.waitForFinished(30000) || readelf.exitCode() != 0)
        return {};
    QStringList names;
    static const QRegularExpression entry(QStringLiteral(R"(\(NEEDED\).*\[([^\].]+)\.so)"));
    for (const QString& line : QString::fromLocal8Bit(readelf.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = entry.match(line);
        if (match.hasMatch())
            names << match.captured(1);
    }
    return names;
}

struct Module {
    const char* name;
    QStringList libraries;
};

// Each module loaded on first use, with the libraries that must stay out of the program's
// start: the ones it links itself first, then what those bring.
const Module kModules[] = {
    {"quillmere-recognizer",
     {"libpocketsphinx", "libsphinxbase", "libblas", "liblapack", "libgfortran", "libquadmath"}},
    {"quillmere-speech", {"libspeechd"}},
    {"quillmere-keyring", {"libqt6keychain", "libsecret-1"}},
};

TEST(LinkedLibraries, TheProgramLeavesTheModulesLibrariesToTheModules)
{
    const QStringList program = needed(QStringLiteral(QUILLMERE_BINARY));
    ASSERT_TRUE(program.contains(QStringLiteral("libQt6Core"))) << "readelf read nothing of the program";
    for (const Module& module : kModules) {
        const QString file = QStringLiteral(QUILLMERE_MODULE_DIR "/") + QLatin1String(module.name)
            + QStringLiteral(".so");
        ASSERT_TRUE(QFileInfo(file).isFile()) << file.toStdString();
        // The table stays true to what each module holds.
        EXPECT_TRUE(needed(file).contains(module.libraries.first()))
            << module.name << " does not link " << module.libraries.first().toStdString();
        for (const QString& library : module.libraries)
            EXPECT_FALSE(program.contains(library)) << module.name << ": the program links " << library.toStdString();
    }
}

} // namespace
