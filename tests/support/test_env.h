// Test helpers: a private program folder and preferences per test, and waiting on tasks.
#pragma once
#include <QCoroTask>
#include <QEventLoop>
#include <QString>
#include <QTemporaryDir>
#include <exception>
#include <memory>
#include <optional>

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
// The permission bits of a file or folder (such as 0600), -1 when it does not exist.
int modeOf(const QString& path);
// Sets the process's file-creation mask for one scope (0022: new files readable by everyone unless
// their creator says otherwise), so that tests of file modes do not depend on the caller's mask.
class CreationMask {
public:
    explicit CreationMask(unsigned mask);
    ~CreationMask();

private:
    unsigned previous_;
};
void writeFile(const QString& path, const QByteArray& bytes);
// Loads the built translation files into the translator, in English.
void useBuiltTranslations();

namespace detail {
template <typename T>
QCoro::Task<void> awaitInto(QCoro::Task<T> task, QEventLoop* loop, bool* done, std::optional<T>* result,
                            std::exception_ptr* error) {
    try {
        result->emplace(co_await std::move(task));
    } catch (...) {
        *error = std::current_exception();
    }
    *done = true;
    loop->quit();
}
inline QCoro::Task<void> awaitVoid(QCoro::Task<void> task, QEventLoop* loop, bool* done, std::exception_ptr* error) {
    try {
        co_await std::move(task);
    } catch (...) {
        *error = std::current_exception();
    }
    *done = true;
    loop->quit();
}
} // namespace detail

// Runs the event loop until the task ends and hands on its value or its exception (tests only;
// QCoro::waitFor would hang on an exception).
template <typename T>
T await(QCoro::Task<T>&& task) {
    QEventLoop loop;
    bool done = false;
    std::exception_ptr error;
    if constexpr (std::is_void_v<T>) {
        detail::awaitVoid(std::move(task), &loop, &done, &error);
        if (!done) loop.exec();
        if (error) std::rethrow_exception(error);
    } else {
        std::optional<T> result;
        detail::awaitInto(std::move(task), &loop, &done, &result, &error);
        if (!done) loop.exec();
        if (error) std::rethrow_exception(error);
        return std::move(*result);
    }
}

} // namespace molv::test
