#include "platform/scale_driver/stdin_lines.h"

#include <iostream>
#include <mutex>
#include <string>
#include <thread>

namespace molv::scale {

// The thread posts under the lock; the object's destructor takes the lock before it goes, so a
// post either reaches a live object (Qt drops it if the object dies later) or does not happen.
struct StdinLines::Shared {
    std::mutex mutex;
    StdinLines* target = nullptr;
};

StdinLines::StdinLines(QObject* parent) : QObject(parent), shared_(std::make_shared<Shared>()) {
    shared_->target = this;
}

StdinLines::~StdinLines() {
    std::lock_guard lock(shared_->mutex);
    shared_->target = nullptr;
}

void StdinLines::start() {
    std::thread([shared = shared_] {
        std::string line;
        while (std::getline(std::cin, line)) {
            std::lock_guard lock(shared->mutex);
            if (!shared->target) return;
            QMetaObject::invokeMethod(
                shared->target,
                [t = shared->target, bytes = QByteArray::fromStdString(line)] { emit t->lineRead(bytes); },
                Qt::QueuedConnection);
        }
    }).detach();
}

} // namespace molv::scale
