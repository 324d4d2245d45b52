// The application's entry: prepares the process-wide services in their fixed order, installs the
// error hooks and builds the root widget; the rest of the start-up runs once the root is on screen.
#pragma once
#include <QLocale>
#include <QStringList>

class QWidget;

namespace molv::main {

// The arguments are the runner's after the program name; the application does not use them.
QWidget* main(const QStringList& arguments);

// Clears the stored avatar location when its file is gone; an absent preference stays absent.
void readAvatar();

// The locale the translator starts in: the saved one when there is one, else the system's; of the
// seven supported locales the first with the same language and country, else the first with the
// same language, else en_US.
QString initialLocale(const QString& saved, const QLocale& system);

// The texts of the two error hooks: one blank after the arrow for errors caught in event delivery,
// two for errors of tasks nobody awaited.
QString eventErrorText(const QString& error, const QString& stackTrace);
QString taskErrorText(const QString& error, const QString& stackTrace);
void installErrorHooks();

// The steps after the root has been built and has painted its first frame: certificate tool, cache
// folder, life-cycle observer.
void afterRootBuilt();

} // namespace molv::main
