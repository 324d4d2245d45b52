// An empty library: only whether the loader finds it matters.
extern "C" __declspec(dllexport) int probe_library_marker() {
    return 42;
}
