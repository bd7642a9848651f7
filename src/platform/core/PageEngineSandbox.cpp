#include "platform/core/PageEngineSandbox.h"

#include <cstdio>
#include <unistd.h>

namespace {

const char kDisableVariable[] = "QTWEBENGINE_DISABLE_SANDBOX";
const char kFlagsVariable[] = "QTWEBENGINE_CHROMIUM_FLAGS";
const QString kEngineArguments = QStringLiteral("--webEngineArgs");

// The engine's switches that turn its sandbox off, weaken it, or run pages (or the processes that
// start them) outside it, by another program or in the app's own process.
const char *const kUnsandboxing[] = {
    "no-sandbox",
    "disable-seccomp-filter-sandbox",
    "disable-namespace-sandbox",
    "no-zygote-sandbox",
    "no-zygote",
    "single-process",
    "renderer-cmd-prefix",
    "utility-cmd-prefix",
    "zygote-cmd-prefix",
    "gpu-launcher",
    "ppapi-plugin-launcher",
    "ppapi-in-process",
    "browser-subprocess-path",
    "disable-gpu-sandbox",
    "allow-sandbox-debugging",
};

// Whether the engine reads `argument` as one of those switches: after "--" or "-", up to an "=".
// (Letters in any case: the engine reads them as they are, so this leaves out more.)
bool unsandboxing(const QString &argument)
{
    const qsizetype prefix = argument.startsWith(QLatin1String("--")) ? 2 : argument.startsWith(QLatin1Char('-')) ? 1 : 0;
    if (prefix == 0)
        return false;
    const QString name = argument.mid(prefix).section(QLatin1Char('='), 0, 0);
    for (const char *known : kUnsandboxing)
        if (name.compare(QLatin1String(known), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The variable's words as the engine splits them: at spaces, where quotes (which are dropped)
// do not hold them together.
QStringList words(const QString &line)
{
    QStringList split;
    QString word;
    bool quoted = false, inWord = false;
    for (const QChar c : line) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            inWord = true;
        } else if (c == QLatin1Char(' ') && !quoted) {
            if (inWord)
                split << word;
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (!word.isEmpty())
        split << word;
    return split;
}

// Words the engine splits back into the same words.
QString line(const QStringList &kept)
{
    QStringList quoted;
    for (const QString &word : kept)
        quoted << (word.contains(QLatin1Char(' ')) ? QLatin1Char('"') + word + QLatin1Char('"') : word);
    return quoted.join(QLatin1Char(' '));
}

}

namespace PageEngineSandbox {

QString whyItCannotStart(unsigned euid, const QByteArray &disableVariable)
{
    if (euid != 0 || disableVariable.trimmed() == "1")
        return {};
    return QStringLiteral(
        "qiyu: started as root, so its page engine (Chromium) cannot keep the sandbox it shows outside pages in, "
        "and it will not run without one unless told. Start qiyu as an ordinary user (its pages then stay "
        "sandboxed), or, as root, set QTWEBENGINE_DISABLE_SANDBOX=1 to run them without the sandbox.");
}

QString whyItCannotStart() { return whyItCannotStart(unsigned(::geteuid()), qgetenv(kDisableVariable)); }

Outside kept(unsigned euid, const Outside &outside, QStringList *left)
{
    if (euid == 0)
        return outside;
    Outside keeps;
    keeps.arguments = outside.arguments;
    const auto leave = [left](const QString &what) {
        if (left)
            *left << what;
    };
    if (outside.disableVariable)
        leave(QLatin1String(kDisableVariable) + QLatin1Char('=') + QString::fromLocal8Bit(*outside.disableVariable));
    if (outside.flags) {
        QStringList flags;
        for (const QString &word : words(QString::fromLocal8Bit(*outside.flags))) {
            if (unsandboxing(word))
                leave(word + QStringLiteral(" (") + QLatin1String(kFlagsVariable) + QLatin1Char(')'));
            else
                flags << word;
        }
        // Still set where it was: the engine then takes no switch from the arguments.
        keeps.flags = line(flags).toLocal8Bit();
    }
    // The engine's own arguments are those after the first --webEngineArgs.
    const qsizetype engine = keeps.arguments.indexOf(kEngineArguments);
    if (engine > 0)
        for (qsizetype i = keeps.arguments.size() - 1; i > engine; --i)
            if (unsandboxing(keeps.arguments.at(i)))
                leave(keeps.arguments.takeAt(i) + QStringLiteral(" (after ") + kEngineArguments + QLatin1Char(')'));
    return keeps;
}

QStringList keep(const QStringList &arguments)
{
    Outside outside;
    if (qEnvironmentVariableIsSet(kDisableVariable))
        outside.disableVariable = qgetenv(kDisableVariable);
    if (qEnvironmentVariableIsSet(kFlagsVariable))
        outside.flags = qgetenv(kFlagsVariable);
    outside.arguments = arguments;
    QStringList left;
    const Outside keeps = kept(unsigned(::geteuid()), outside, &left);
    if (!keeps.disableVariable)
        qunsetenv(kDisableVariable);
    if (keeps.flags)
        qputenv(kFlagsVariable, *keeps.flags);
    if (!left.isEmpty())
        std::fprintf(stderr, "qiyu: the page engine keeps its sandbox for every user but root; left out: %s\n",
                     qPrintable(left.join(QStringLiteral(", "))));
    return keeps.arguments;
}

void turnOffForRootOnly()
{
    if (::geteuid() == 0)
        qputenv(kDisableVariable, "1");
    else
        keep({});
}

}
