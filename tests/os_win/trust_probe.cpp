// A small program the installer check is run on: unsigned as built, and signed by the build under a
// certificate authority of its own.
int main() {
    return 0;
}
