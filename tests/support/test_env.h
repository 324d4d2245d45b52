// Test helpers: a private program folder and preferences per test, and waiting on tasks.
#pragma once
#include <QCoroTask>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace molv::test {

// Points the program folder and the preferences at a fresh temporary folder for one test, and
// restores the defaults afterwards.
class ProgramDir {
public:
    ProgramDir();
    ~ProgramDir();
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
};

QString readFile(const QString& path);
void writeFile(const QString& path, const QByteArray& bytes);
// Loads the built translation files into the translator, in English.
void useBuiltTranslations();

// Runs the event loop until the task ends (tests only).
template <typename T>
T await(QCoro::Task<T>&& task) {
    return QCoro::waitFor(std::move(task));
}

} // namespace molv::test
