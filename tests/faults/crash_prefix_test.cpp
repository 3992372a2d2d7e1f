// Every save path run once under a recorder of the calls that change files, then the state of
// the file system rebuilt after every prefix of those calls: as a kill leaves it (everything
// done so far, and the last write cut at a sector), as a power cut may (data not yet synced lost,
// names kept), and as a power cut that also loses the names not yet synced. In every state the name
// holds the whole old file, the whole new one, or a file that refuses to open and names a backup
// holding the old one.
#include "tests/faults/fault_support.h"

#include "platform/core/services.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace faults;

namespace {

using Key = std::pair<std::uint64_t, std::uint64_t>;  // device, inode

// One recorded call (see syscall_recorder.cpp for the lines).
struct Call {
    char kind = 0;
    Key key;
    std::string from;
    std::string to;
    std::int64_t offset = 0;
    QByteArray bytes;
};

std::vector<Call> ReadLog(const QString& path) {
    std::vector<Call> calls;
    std::istringstream lines(ReadFileBytes(path).toStdString());
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        Call c;
        in >> c.kind;
        switch (c.kind) {
            case 'C':
                in >> c.key.first >> c.key.second >> c.to;
                break;
            case 'W': {
                std::string hex;
                in >> c.key.first >> c.key.second >> c.offset >> hex;
                c.bytes = QByteArray::fromHex(QByteArray::fromStdString(hex));
                break;
            }
            case 'T':
                in >> c.key.first >> c.key.second >> c.offset;
                break;
            case 'S':
                in >> c.key.first >> c.key.second;
                break;
            case 'R':
                in >> c.from >> c.to;
                break;
            case 'L':
                in >> c.key.first >> c.key.second >> c.to;
                break;
            case 'U':
                in >> c.from;
                break;
            default:
                continue;
        }
        calls.push_back(c);
    }
    return calls;
}

// Names of one folder and the content of its files.
struct State {
    std::map<std::string, Key> names;
    std::map<Key, QByteArray> data;
    bool operator<(const State& other) const {
        if (names != other.names) {
            return names < other.names;
        }
        return data < other.data;
    }
};

// The folder as the calls change it: what a running process sees, and what is on the disk
// for certain (synced data, and the names as of the folder's last sync).
class FolderModel {
  public:
    explicit FolderModel(const QString& folder) : prefix(folder.toStdString() + "/") {
        struct stat st {};
        ::stat(QFile::encodeName(folder).constData(), &st);
        folderKey = {st.st_dev, st.st_ino};
        for (const std::string& name : FolderEntries(folder)) {
            const QString path = folder + "/" + QString::fromStdString(name);
            ::lstat(QFile::encodeName(path).constData(), &st);
            const Key key{st.st_dev, st.st_ino};
            names[name] = key;
            current[key] = durable[key] = ReadFileBytes(path);
        }
        durableNames = names;
    }

    void Apply(const Call& c) {
        switch (c.kind) {
            case 'C':
                current.emplace(c.key, QByteArray());
                durable.emplace(c.key, QByteArray());
                if (const auto name = Inside(c.to)) {
                    names[*name] = c.key;
                }
                break;
            case 'W':
                if (auto it = current.find(c.key); it != current.end()) {
                    QByteArray& d = it->second;
                    const auto end = c.offset + c.bytes.size();
                    if (d.size() < end) {
                        d.resize(end, '\0');
                    }
                    std::copy(c.bytes.begin(), c.bytes.end(), d.begin() + c.offset);
                }
                break;
            case 'T':
                if (auto it = current.find(c.key); it != current.end()) {
                    it->second.resize(c.offset, '\0');
                }
                break;
            case 'S':
                if (c.key == folderKey) {
                    durableNames = names;
                } else if (current.count(c.key) != 0) {
                    durable[c.key] = current[c.key];
                }
                break;
            case 'R': {
                const auto from = Inside(c.from);
                const auto to = Inside(c.to);
                if (from && names.count(*from) != 0) {
                    const Key key = names[*from];
                    names.erase(*from);
                    if (to) {
                        names[*to] = key;
                    }
                }
                break;
            }
            case 'L':
                if (const auto to = Inside(c.to); to && current.count(c.key) != 0) {
                    names[*to] = c.key;
                }
                break;
            case 'U':
                if (const auto from = Inside(c.from)) {
                    names.erase(*from);
                }
                break;
            default:
                break;
        }
    }

    State Killed() const { return {names, current}; }
    State PowerCut() const { return {names, durable}; }
    State PowerCutBeforeFolderSync() const { return {durableNames, durable}; }

  private:
    std::optional<std::string> Inside(const std::string& path) const {
        if (path.rfind(prefix, 0) != 0 || path.find('/', prefix.size()) != std::string::npos) {
            return std::nullopt;
        }
        return path.substr(prefix.size());
    }

    std::string prefix;
    Key folderKey;
    std::map<std::string, Key> names;
    std::map<std::string, Key> durableNames;
    std::map<Key, QByteArray> current;
    std::map<Key, QByteArray> durable;
};

// Lays the state down in an empty folder: one file per content, further names as hard links.
void Materialize(const State& state, const QString& folder) {
    std::map<Key, QString> first;
    for (const auto& [name, key] : state.names) {
        const QString path = folder + "/" + QString::fromStdString(name);
        const auto data = state.data.find(key);
        if (auto it = first.find(key); it != first.end()) {
            ::link(QFile::encodeName(it->second).constData(), QFile::encodeName(path).constData());
        } else {
            WriteFileBytes(path, data == state.data.end() ? QByteArray() : data->second);
            first[key] = path;
        }
    }
}

// Whether the programs run as on a file system without unnamed files.
bool namedTemporaries = false;

// Runs the program with the recorder preloaded; its exit status.
int RunRecorded(const std::vector<std::string>& arguments, const QString& log) {
    std::fflush(stdout);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (namedTemporaries) {
            ::setenv("ZELMORA_NO_UNNAMED_FILES", "1", 1);
        }
        ::setenv("ZELMORA_RECORD_LOG", log.toLocal8Bit().constData(), 1);
        ::setenv("LD_PRELOAD", RECORDER_PATH, 1);
        std::vector<char*> argv;
        for (const std::string& a : arguments) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// What opening a document shows: ok, and its last message.
std::pair<bool, std::string> Open(const QString& path) {
    platform::RecordingServices services;
    platform::ScopedServices scope(services);
    CZelmoraDoc doc;
    const bool ok = doc.OnOpenDocument(path.toStdString());
    return {ok, services.messages.empty() ? std::string() : services.messages.back().text};
}

// Empty when the folder's state is acceptable for a document named target.
std::string CheckDocument(const QString& folder, const std::string& target, const QByteArray& old,
                          bool oldExists, const QByteArray& now) {
    const QString path = folder + "/" + QString::fromStdString(target);
    if (!QFileInfo::exists(path)) {
        return oldExists ? "the name is gone" : std::string();
    }
    const QByteArray bytes = ReadFileBytes(path);
    if ((oldExists && bytes == old) || bytes == now) {
        return std::string();
    }
    const auto [ok, message] = Open(path);
    if (ok) {
        return "a mixture (" + std::to_string(bytes.size()) + " bytes) opens as a document";
    }
    if (message.find("unterbrochen") == std::string::npos) {
        return "refused, but not as an unfinished save: " + message;
    }
    for (const std::string& name : FolderEntries(folder)) {
        if (name != target && message.find("„" + name + "“") != std::string::npos) {
            return ReadFileBytes(folder + "/" + QString::fromStdString(name)) == old
                       ? std::string()
                       : "the backup named does not hold the old file";
        }
    }
    return "no backup named: " + message;
}

struct Recording {
    std::vector<Call> calls;
    int status = -1;
};

struct Outcome {
    int prefixes = 0;
    int states = 0;
};

// Runs the program on a folder set up by prepare, then checks every state of every prefix.
// now is what the name holds after the undisturbed run.
Outcome CheckEveryPrefix(
    const std::function<void(const QString&)>& prepare, const std::vector<std::string>& arguments,
    const std::string& target,
    const std::function<std::string(const QString&, const QByteArray& old, bool oldExists,
                                    const QByteArray& now)>& check) {
    Outcome outcome;
    QTemporaryDir work;
    EXPECT_TRUE(work.isValid());
    const QString folder = QDir(work.path()).canonicalPath() + "/ziel";
    QDir().mkpath(folder);
    prepare(folder);
    const QString targetPath = folder + "/" + QString::fromStdString(target);
    const bool oldExists = QFileInfo::exists(targetPath);
    const QByteArray old = ReadFileBytes(targetPath);
    FolderModel model(folder);
    const QString log = work.filePath("calls.log");
    std::vector<std::string> args = arguments;
    for (std::string& a : args) {
        const std::string mark = "@";
        if (a.rfind(mark, 0) == 0) {
            a = folder.toStdString() + "/" + a.substr(1);
        }
    }
    const int status = RunRecorded(args, log);
    EXPECT_EQ(status, 0);
    const QByteArray now = ReadFileBytes(targetPath);
    const std::vector<Call> calls = ReadLog(log);
    EXPECT_FALSE(calls.empty());

    std::set<State> seen;
    int index = 0;
    const auto checkState = [&](const State& state, int prefix, const char* how) {
        if (!seen.insert(state).second) {
            return;
        }
        ++outcome.states;
        const QString place = work.filePath(QString("zustand-%1").arg(index++));
        QDir().mkpath(place);
        Materialize(state, place);
        const std::string fault = check(place, old, oldExists, now);
        EXPECT_EQ(fault, "") << how << " after " << prefix << " of " << calls.size() << " calls";
        QDir(place).removeRecursively();
    };
    for (std::size_t prefix = 0; prefix <= calls.size(); ++prefix) {
        if (prefix > 0) {
            const Call& last = calls[prefix - 1];
            // Cut off within a write that spans sectors (512 bytes, which a disk writes whole):
            // only the sectors up to the middle landed.
            const std::int64_t end = last.offset + last.bytes.size();
            std::int64_t cut = (last.offset + last.bytes.size() / 2) / 512 * 512;
            if (cut <= last.offset) {
                cut = (last.offset / 512 + 1) * 512;
            }
            if (last.kind == 'W' && cut < end) {
                FolderModel torn = model;
                Call part = last;
                part.bytes.truncate(static_cast<qsizetype>(cut - last.offset));
                torn.Apply(part);
                checkState(torn.Killed(), static_cast<int>(prefix), "cut off within a write");
            }
            model.Apply(last);
        }
        ++outcome.prefixes;
        checkState(model.Killed(), static_cast<int>(prefix), "killed");
        checkState(model.PowerCut(), static_cast<int>(prefix), "power cut");
        checkState(model.PowerCutBeforeFolderSync(), static_cast<int>(prefix),
                   "power cut, names not synced");
    }
    // The recorder saw everything: the whole record rebuilds what the run left.
    const QString replayed = work.filePath("nachgebaut");
    QDir().mkpath(replayed);
    Materialize(model.Killed(), replayed);
    EXPECT_EQ(FolderEntries(replayed), FolderEntries(folder));
    for (const std::string& name : FolderEntries(folder)) {
        EXPECT_EQ(ReadFileBytes(replayed + "/" + QString::fromStdString(name)),
                  ReadFileBytes(folder + "/" + QString::fromStdString(name)))
            << name;
    }
    std::printf("%zu calls, %d prefixes, %d distinct states checked\n", calls.size(),
                outcome.prefixes, outcome.states);
    return outcome;
}

QByteArray Document(int orders, const std::string& tag) {
    CZelmoraDoc doc;
    AddOrders(doc, orders, 0, tag);
    return SavedBytes(doc);
}

std::string CheckTarget(const QString& folder, const QByteArray& old, bool oldExists,
                        const QByteArray& now) {
    return CheckDocument(folder, "t.zmr", old, oldExists, now);
}

// Each case runs on the file system as it is (with unnamed files) and as one without them.
class CrashPrefix : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        namedTemporaries = GetParam();
        ASSERT_TRUE(inputs.isValid());
        input = inputs.filePath("neu.zmr");
        ASSERT_TRUE(WriteFileBytes(input, newBytes));
    }
    QTemporaryDir inputs;
    QString input;
    const QByteArray oldBytes = Document(6, "alt");
    const QByteArray newBytes = Document(4, "neu");
};

}  // namespace

TEST_P(CrashPrefix, ResaveOverAnExistingFile) {
    const Outcome outcome = CheckEveryPrefix(
        [&](const QString& folder) { WriteFileBytes(folder + "/t.zmr", oldBytes); },
        {ZMR_PATH, "resave", input.toStdString(), "@t.zmr"}, "t.zmr", CheckTarget);
    EXPECT_GT(outcome.states, 3);
}

TEST_P(CrashPrefix, ResaveToANewFile) {
    CheckEveryPrefix([](const QString&) {}, {ZMR_PATH, "resave", input.toStdString(), "@t.zmr"},
                     "t.zmr", CheckTarget);
}

// A file with a second name is written in place, after a backup.
TEST_P(CrashPrefix, ResaveInPlace) {
    // Old files shorter and longer than the new one, and a new one of several sectors.
    const QString large = inputs.filePath("gross.zmr");
    ASSERT_TRUE(WriteFileBytes(large, Document(120, "gross")));
    const std::vector<std::pair<QByteArray, QString>> cases = {
        {oldBytes, input},
        {oldBytes.left(4), input},
        {Document(60, "lang"), input},
        {oldBytes, large},
    };
    for (const auto& c : cases) {
        // Plain references: clang 14 cannot capture a structured binding.
        const QByteArray& old = c.first;
        const QString& newFile = c.second;
        SCOPED_TRACE(std::to_string(old.size()) + " bytes over " + newFile.toStdString());
        const Outcome outcome = CheckEveryPrefix(
            [&](const QString& folder) {
                WriteFileBytes(folder + "/t.zmr", old);
                ::link(QFile::encodeName(folder + "/t.zmr").constData(),
                       QFile::encodeName(folder + "/zweit.zmr").constData());
            },
            {ZMR_PATH, "resave", newFile.toStdString(), "@t.zmr"}, "t.zmr",
            [](const QString& folder, const QByteArray& before, bool exists,
               const QByteArray& now) {
                const std::string fault = CheckTarget(folder, before, exists, now);
                if (!fault.empty() || !QFileInfo::exists(folder + "/zweit.zmr")) {
                    return fault.empty() ? std::string("the second name is gone") : fault;
                }
                return ReadFileBytes(folder + "/zweit.zmr") == ReadFileBytes(folder + "/t.zmr")
                           ? std::string()
                           : std::string("the two names differ");
            });
        EXPECT_GT(outcome.states, 5);
    }
}

// A name as long as the folder allows: the backup's name is shortened to fit, and in every
// state where the file refuses to open that backup is there and whole.
TEST_P(CrashPrefix, ResaveInPlaceUnderTheLongestName) {
    QTemporaryDir probe;
    const long limit = ::pathconf(QFile::encodeName(probe.path()).constData(), _PC_NAME_MAX);
    ASSERT_GT(limit, 20);
    const std::string name = std::string(static_cast<std::size_t>(limit) - 4, 'x') + ".zmr";
    const QString qname = QString::fromStdString(name);
    const Outcome outcome = CheckEveryPrefix(
        [&](const QString& folder) {
            WriteFileBytes(folder + "/" + qname, oldBytes);
            ::link(QFile::encodeName(folder + "/" + qname).constData(),
                   QFile::encodeName(folder + "/zweit.zmr").constData());
        },
        {ZMR_PATH, "resave", input.toStdString(), "@" + name}, name,
        [&](const QString& folder, const QByteArray& before, bool exists, const QByteArray& now) {
            return CheckDocument(folder, name, before, exists, now);
        });
    EXPECT_GT(outcome.states, 5);
}

TEST_P(CrashPrefix, ImportIntoAnExistingFile) {
    const QString csv = inputs.filePath("zeilen.csv");
    ASSERT_TRUE(
        WriteFileBytes(csv,
                       "ID;Titel;Kostenstelle;Aufwand;Bearbeiter ID;Kosten;Firmenname;Status\n"
                       "900;Neu;K1;2;7;0;;0\n"));
    CheckEveryPrefix([&](const QString& folder) { WriteFileBytes(folder + "/t.zmr", oldBytes); },
                     {ZMR_PATH, "import", "--csv", "--delimiter", ";", csv.toStdString(), "@t.zmr"},
                     "t.zmr", CheckTarget);
}

#if ZELMORA_WITH_XLSX
// The workbook export replaces its target as a save does: the old workbook or the whole new one.
TEST_P(CrashPrefix, WorkbookExportOverAnExistingFile) {
    static const char kOld[] = "PK\x03\x04 eine alte Arbeitsmappe";
    const QByteArray oldWorkbook(kOld, sizeof kOld - 1);
    CheckEveryPrefix(
        [&](const QString& folder) { WriteFileBytes(folder + "/t.xlsx", oldWorkbook); },
        {ZMR_PATH, "export", "--xlsx", input.toStdString(), "@t.xlsx"}, "t.xlsx",
        [](const QString& folder, const QByteArray& old, bool oldExists,
           const QByteArray& now) -> std::string {
            const QString path = folder + "/t.xlsx";
            if (!QFileInfo::exists(path)) {
                return oldExists ? "the name is gone" : std::string();
            }
            const QByteArray bytes = ReadFileBytes(path);
            return (oldExists && bytes == old) || bytes == now
                       ? std::string()
                       : "a mixture of " + std::to_string(bytes.size()) + " bytes";
        });
}
#endif

// The recent-file list written into the settings file at exit: the old settings or the new.
TEST_P(CrashPrefix, SettingsWrite) {
    const QByteArray oldSettings = "[Recent%20File%20List]\nFile1=/home/a/alt.zmr\n";
    CheckEveryPrefix(
        [&](const QString& folder) { WriteFileBytes(folder + "/Zelmora.conf", oldSettings); },
        {SETTINGS_WRITER_PATH, "@Zelmora.conf", "/home/a/neu.zmr"}, "Zelmora.conf",
        [](const QString& folder, const QByteArray& old, bool, const QByteArray& now) {
            const QByteArray bytes = ReadFileBytes(folder + "/Zelmora.conf");
            if (!QFileInfo::exists(folder + "/Zelmora.conf")) {
                return std::string("the settings file is gone");
            }
            return bytes == old || bytes == now ? std::string()
                                                : "the settings file holds " + bytes.toStdString();
        });
}

INSTANTIATE_TEST_SUITE_P(FileSystems, CrashPrefix, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("WithoutUnnamedFiles")
                                               : std::string("WithUnnamedFiles");
                         });
