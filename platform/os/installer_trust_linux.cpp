/*
 * Decides whether an installer's signature is valid by running osslsigncode twice: first to verify
 * the file against the CA bundle, then to extract its PKCS#7 signature as PEM into a temporary
 * folder, where libcrypto reads the signer's name from it. The steps run in that order and the
 * first failure ends them with a reason, so a verdict turns valid only after both runs succeeded
 * and a name was found. The descriptor opened by the constructor decides whether a check starts at
 * all.
 */
#include "platform/os/installer_trust.h"

#include <openssl/bio.h>
#include <openssl/pem.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace molv::os {
namespace {

// Failed covers a nonzero exit, death by a signal and a waitpid error; NotStarted is kept apart so
// that the reason can tell a missing program from a rejected signature.
enum class RunOutcome { Exited0, Failed, NotStarted, TimedOut };

// Runs the program with its argument list (no shell), its output thrown away, and waits at most
// timeoutMs for it; one that runs longer is killed.
RunOutcome runBounded(const std::vector<std::string>& args, int timeoutMs) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // With all three streams on /dev/null the child reads end-of-file instead of waiting for
    // input, and cannot block on output that nobody drains.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    // The pointers refer to the strings in args, which must stay unchanged until the spawn
    // returns; the null pushed after them marks the end of the list.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return RunOutcome::NotStarted;
    // The steady clock keeps changes of the system time from moving the deadline. Each run gets
    // its own, so with timeoutMs 30000 a verify, which runs two programs, can take about 60
    // seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    int status = 0;
    for (;;) {
        // WNOHANG gives 0 while the child still runs, which falls through to the deadline check
        // and the 10 ms sleep. With timeoutMs 0 the child gets this single look before it is
        // killed.
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (done < 0 && errno != EINTR) return RunOutcome::Failed;
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid, SIGKILL);
            // The killed child must still be reaped or it stays a zombie; this wait blocks, and is
            // repeated when a signal interrupts it.
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            return RunOutcome::TimedOut;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // posix_spawnp reports a missing program through exit status 127 of the child.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return RunOutcome::NotStarted;
    // A child ended by a signal has no exit status, so it counts as Failed.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? RunOutcome::Exited0 : RunOutcome::Failed;
}

std::string outcomeText(RunOutcome outcome, int timeoutMs) {
    switch (outcome) {
    case RunOutcome::Exited0: return {};
    case RunOutcome::Failed: return "the signature is missing or not valid";
    case RunOutcome::NotStarted: return "osslsigncode could not be started";
    case RunOutcome::TimedOut: return "osslsigncode did not finish within " + std::to_string(timeoutMs) + " ms";
    }
    return {};
}

// A private folder for the extracted signature, removed with what it holds.
class TempFolder {
public:
    TempFolder() {
        const char* base = std::getenv("TMPDIR");
        // An unset or empty TMPDIR falls back to /tmp. mkdtemp overwrites the six X in place, so
        // it needs the writable buffer, and makes a folder only this user can enter.
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/molv-signature-XXXXXX";
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempFolder() {
        if (path_.empty()) return;
        // rmdir removes only an empty folder, so the file goes first. If the extraction never
        // wrote it, unlink fails without consequence.
        unlink(file().c_str());
        rmdir(path_.c_str());
    }
    bool ok() const { return !path_.empty(); }
    std::string file() const { return path_ + "/signature.pem"; }

private:
    // Empty when the folder could not be made; ok() and the destructor both rely on that.
    std::string path_;
};

} // namespace

HeldInstaller::HeldInstaller(std::string utf8Path) : path_(std::move(utf8Path)) {
    // Reads path_, since the parameter has been moved from. O_CLOEXEC keeps the descriptor out of
    // the programs that verify spawns.
    fd_ = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
}

HeldInstaller::~HeldInstaller() {
    if (fd_ >= 0) close(fd_);
}

bool HeldInstaller::isOpen() const {
    return fd_ >= 0;
}

SignatureVerdict HeldInstaller::verify(const std::string& caFile, int timeoutMs) const {
    SignatureVerdict verdict;
    if (!isOpen()) {
        verdict.reason = "the file cannot be opened";
        return verdict;
    }
    const RunOutcome checked = runBounded({"osslsigncode", "verify", "-in", path_, "-CAfile", caFile}, timeoutMs);
    if (checked != RunOutcome::Exited0) {
        verdict.reason = outcomeText(checked, timeoutMs);
        return verdict;
    }
    // Lives until verify returns, so the PEM file is there to be read below and is removed on
    // every later return.
    TempFolder temp;
    if (!temp.ok()) {
        verdict.reason = "no temporary folder for the signature";
        return verdict;
    }
    const RunOutcome extracted =
        runBounded({"osslsigncode", "extract-signature", "-pem", "-in", path_, "-out", temp.file()}, timeoutMs);
    if (extracted != RunOutcome::Exited0) {
        verdict.reason = outcomeText(extracted, timeoutMs);
        return verdict;
    }
    // A file that cannot be read gives an empty text, which yields no signer and so an invalid
    // verdict.
    std::ifstream in(temp.file(), std::ios::binary);
    const std::string pem((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    verdict.signer = signerCommonName(pem);
    if (verdict.signer.empty()) {
        verdict.reason = "the signer has no common name";
        return verdict;
    }
    verdict.valid = true;
    return verdict;
}

std::string HeldInstaller::launch() const {
    return "not supported";
}

std::string signerCommonName(const std::string& pkcs7Pem) {
    // The BIO reads straight from pkcs7Pem without copying it. Once the PKCS7 object is parsed it
    // no longer needs the BIO, which is why that can be freed before the result is tested.
    BIO* bio = BIO_new_mem_buf(pkcs7Pem.data(), static_cast<int>(pkcs7Pem.size()));
    if (!bio) return {};
    PKCS7* p7 = PEM_read_bio_PKCS7(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    if (!p7) return {};
    std::string name;
    // The returned stack is the caller's to free, but the certificates in it belong to p7. Hence
    // sk_X509_free, which leaves them alone, and hence the name is copied out before p7 is freed.
    STACK_OF(X509)* signers = PKCS7_get0_signers(p7, nullptr, 0);
    if (signers && sk_X509_num(signers) > 0) {
        X509_NAME* subject = X509_get_subject_name(sk_X509_value(signers, 0));
        // Starting at -1 makes the search include entry 0; a negative result means that the
        // subject has no common name.
        const int index = subject ? X509_NAME_get_index_by_NID(subject, NID_commonName, -1) : -1;
        if (index >= 0) {
            unsigned char* utf8 = nullptr;
            // OpenSSL allocates the UTF-8 buffer and gives a negative length on failure. Then utf8
            // is still null, which OPENSSL_free accepts, and the name stays empty.
            const int length =
                ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, index)));
            if (length > 0) name.assign(reinterpret_cast<char*>(utf8), static_cast<size_t>(length));
            OPENSSL_free(utf8);
        }
    }
    sk_X509_free(signers);
    PKCS7_free(p7);
    return name;
}

} // namespace molv::os
