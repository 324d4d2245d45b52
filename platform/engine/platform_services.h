// Interfaces of the platform services that the app reaches through the service registry.
// The runner registers the real ones; tests register fakes.
#pragma once
#include <QCoroTask>
#include <QStringList>

namespace molv {

class FileDialogService {
public:
    static constexpr const char* serviceName = "file_selector";
    virtual ~FileDialogService() = default;
    // The chosen paths (empty when cancelled); extensions without dots, none means any file.
    virtual QCoro::Task<QStringList> openFiles(QStringList extensions, bool multiple) = 0;
    virtual QCoro::Task<QString> saveFile(QString suggestedName, QStringList extensions) = 0;
};

} // namespace molv
