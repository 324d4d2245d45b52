// Reads standard input line by line on a thread of its own and hands each line to the UI thread.
// The reading thread may stay blocked until the process ends; it never touches a deleted object.
#pragma once
#include <QByteArray>
#include <QObject>
#include <memory>

namespace molv::scale {

class StdinLines : public QObject {
    Q_OBJECT
public:
    explicit StdinLines(QObject* parent = nullptr);
    ~StdinLines() override;
    void start();

signals:
    void lineRead(QByteArray line);

public:
    struct Shared;

private:
    std::shared_ptr<Shared> shared_;
};

} // namespace molv::scale
