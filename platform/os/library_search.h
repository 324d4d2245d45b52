// Where the process looks for the libraries it loads by name.
#pragma once

namespace molv::os {

// Limits the search to the application's folder and the system folders, so that neither the app
// module nor what it loads is ever taken from the working folder. False when it could not be set;
// nothing to do where the working folder is not searched anyway.
bool restrictLibrarySearch();

} // namespace molv::os
