/*
 * Reads and writes sound through libsndfile, with a table of output formats that the lookups by
 * name, extension and container all search. Reading opens and checks the input up front, then
 * decodes it in stretches into a buffer from which callers take blocks of whatever size they ask
 * for. Writing runs the other way: frames gather in a buffer, are encoded into a temporary file,
 * and appear under the requested name only when commit() has flushed, closed and renamed it, so
 * commit() has to be the last call on a writer. Failures are thrown as ToolError, or as UsageError
 * where a format name or extension is not known.
 */
#include "tools/common/sound_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <regex>
#include <sstream>

namespace tavrenix::tools {

namespace fs = std::filesystem;

namespace {

// Only ASCII letters change, whatever the locale, so the bytes of a UTF-8 name pass through
// untouched.
std::string lowered(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// Each format here must be a name in outputFormats(): outputFormatForPath() and extensionFor()
// both look it up with outputFormatNamed(), which throws for an unknown one.
struct ExtensionFormat {
    const char* extension;
    const char* format;
};

// Lossless containers default to 32-bit float so that a render keeps every bit of the plug-in's
// output; FLAC has no float encoding, so it gets its widest integer one.
constexpr ExtensionFormat kExtensions[] = {
    {".wav", "wav"},   {".wave", "wav"}, {".aif", "aiff"}, {".aiff", "aiff"}, {".aifc", "aiff"},
    {".flac", "flac"}, {".ogg", "ogg"},  {".oga", "ogg"},  {".caf", "caf"},   {".w64", "w64"},
    {".rf64", "rf64"}, {".au", "au"},    {".snd", "au"},
};

// Writers that cannot seek back (to a pipe) leave a placeholder for the length in the header;
// such a file is complete and only its header says otherwise.
constexpr unsigned long long kPlaceholderLength = 0x7FFF0000ULL;

}  // namespace

const std::vector<OutputFormat>& outputFormats() {
    // Built on first use and kept until the program ends, so the references the lookups return
    // stay valid. The order matters: floatFormatFor() falls back on the first entry.
    static const std::vector<OutputFormat> formats = {
        {"wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, "WAV, 32-bit float"},
        {"wav16", SF_FORMAT_WAV | SF_FORMAT_PCM_16, "WAV, 16-bit"},
        {"wav24", SF_FORMAT_WAV | SF_FORMAT_PCM_24, "WAV, 24-bit"},
        {"aiff", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, "AIFF, 32-bit float"},
        {"aiff16", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, "AIFF, 16-bit"},
        {"aiff24", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, "AIFF, 24-bit"},
        {"flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, "FLAC, 24-bit"},
        {"flac16", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, "FLAC, 16-bit"},
        {"ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, "Ogg Vorbis"},
        {"caf", SF_FORMAT_CAF | SF_FORMAT_FLOAT, "Core Audio, 32-bit float"},
        {"w64", SF_FORMAT_W64 | SF_FORMAT_FLOAT, "Wave64, 32-bit float"},
        {"rf64", SF_FORMAT_RF64 | SF_FORMAT_FLOAT, "RF64, 32-bit float"},
        {"au", SF_FORMAT_AU | SF_FORMAT_FLOAT, "Sun/NeXT AU, 32-bit float"},
    };
    return formats;
}

std::string outputFormatNames() {
    std::string names;
    for (const OutputFormat& f : outputFormats()) {
        if (!names.empty()) names += ", ";
        names += f.name;
    }
    return names;
}

bool clipsAtFullScale(const OutputFormat& format) {
    // Looks at the encoding bits alone, so FLAC counts as clipping through its PCM subtype, while
    // float and Vorbis do not.
    switch (format.sndfileFormat & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_PCM_S8:
        case SF_FORMAT_PCM_U8:
        case SF_FORMAT_PCM_16:
        case SF_FORMAT_PCM_24:
        case SF_FORMAT_PCM_32:
            return true;
        default:
            return false;
    }
}

const OutputFormat& floatFormatFor(const OutputFormat& format) {
    const int container = format.sndfileFormat & SF_FORMAT_TYPEMASK;
    for (const OutputFormat& f : outputFormats()) {
        // The whole value has to match, container and encoding: wav24 finds wav, while flac and
        // ogg have no float entry and fall through to the first format.
        if (f.sndfileFormat == (container | SF_FORMAT_FLOAT)) return f;
    }
    return outputFormats().front();
}

const OutputFormat& outputFormatNamed(const std::string& name) {
    const std::string wanted = lowered(name);
    for (const OutputFormat& f : outputFormats()) {
        if (wanted == f.name) return f;
    }
    throw UsageError("unknown format '" + name + "'; the formats are " + outputFormatNames());
}

const OutputFormat& outputFormatForPath(const std::string& path) {
    // Only the last extension counts, so "take.final.WAV" gives ".wav". A name without one gives
    // an empty string, which matches no row and ends in the UsageError.
    const std::string extension = lowered(fs::path(path).extension().string());
    for (const ExtensionFormat& e : kExtensions) {
        if (extension == e.extension) return outputFormatNamed(e.format);
    }
    throw UsageError("cannot tell the format of " + path +
                     " from its extension; name one with "
                     "--format (" +
                     outputFormatNames() + ")");
}

std::string extensionFor(const OutputFormat& format) {
    // The first extension of the table that asks for the same container.
    const int container = format.sndfileFormat & SF_FORMAT_TYPEMASK;
    // Row order decides between several extensions of one container: aiff24 gets ".aif", because
    // that row stands before ".aiff".
    for (const ExtensionFormat& e : kExtensions) {
        if ((outputFormatNamed(e.format).sndfileFormat & SF_FORMAT_TYPEMASK) == container) {
            return e.extension;
        }
    }
    return ".wav";
}

std::string truncationInLog(const std::string& log) {
    // libsndfile notes a chunk longer than the file holds as "<chunk> : <length> (should be
    // <what is there>)". Only the chunks that carry the sound count: a WAV's RIFF total may be
    // off by a trailing chunk while the sound itself is whole.
    static const std::regex line(R"(^\s*(data|SSND|riff)\s*:\s*(\d+)\s*\(should be (\d+)\))");
    std::istringstream lines(log);
    std::string text;
    while (std::getline(lines, text)) {
        std::smatch m;
        if (!std::regex_search(text, m, line)) continue;
        const unsigned long long promised = std::stoull(m[2].str());
        const unsigned long long held = std::stoull(m[3].str());
        // A log line "data : 1000 (should be 600)" is reported as 1000 bytes promised and 600
        // held. A header that promises less than the file holds is let through, as is a length
        // from kPlaceholderLength upwards.
        if (promised > held && promised < kPlaceholderLength) {
            return "its header promises " + m[2].str() + " bytes of sound, the file holds " +
                   m[3].str() + " bytes";
        }
    }
    return {};
}

SoundReader::SoundReader(const std::string& path) : path_(path) {
    // libsndfile's own messages for these are vague ("System error"), so the common cases are
    // told apart first.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        throw ToolError("cannot read input " + path + ": " + std::strerror(errno));
    }
    if (S_ISDIR(st.st_mode)) throw ToolError("input " + path + " is a folder, not a sound file");
    // Opening the file once by hand gets the system's reason, such as a denied permission, into
    // the message.
    const int probe = ::open(path.c_str(), O_RDONLY);
    if (probe < 0) throw ToolError("cannot read input " + path + ": " + std::strerror(errno));
    ::close(probe);

    file_ = sf_open(path.c_str(), SFM_READ, &info_);
    if (file_ == nullptr) {
        // There is no handle after a failed open, so libsndfile is asked with a null one for the
        // error of that open.
        throw ToolError("cannot read input " + path + " as a sound file: " + sf_strerror(nullptr));
    }
    if (info_.channels <= 0 || info_.samplerate <= 0 || info_.frames < 0) {
        // The destructor does not run for a constructor that throws, so the handle has to be
        // closed here and again before the throw further down.
        sf_close(file_);
        throw ToolError("input " + path + " is damaged: it gives " +
                        std::to_string(info_.channels) + " channels at " +
                        std::to_string(info_.samplerate) + " Hz");
    }
    std::vector<char> log(16384, '\0');
    sf_command(file_, SFC_GET_LOG_INFO, log.data(), static_cast<int>(log.size()));
    log.back() = '\0';
    const std::string cut = truncationInLog(log.data());
    if (!cut.empty()) {
        sf_close(file_);
        throw ToolError("input " + path + " is cut short: " + cut);
    }
}

SoundReader::~SoundReader() { sf_close(file_); }

// A count this huge stands for a length libsndfile could not determine. refill() then skips its
// check for an early end.
bool SoundReader::knownLength() const { return info_.frames < SF_COUNT_MAX / 2; }

void SoundReader::refill() {
    const auto channels = static_cast<std::size_t>(info_.channels);
    // The buffer is allocated at the first read, so a reader opened only for its properties never
    // pays for it.
    if (buffer_.empty()) buffer_.resize(static_cast<std::size_t>(kBufferedFrames) * channels);
    const sf_count_t got = sf_readf_float(file_, buffer_.data(), kBufferedFrames);
    // position_ has not moved yet, so the message names the last frame decoded before this
    // stretch.
    if (got < 0 || sf_error(file_) != SF_ERR_NO_ERROR) {
        throw ToolError("cannot decode input " + path_ + " after frame " +
                        std::to_string(position_) + ": " + sf_strerror(file_));
    }
    position_ += got;
    // A short stretch is fine only at the promised end. With 20000 frames promised, the second
    // stretch must bring 3616; if it brings 2616, position_ stops at 19000 and this throws.
    if (got < kBufferedFrames && knownLength() && position_ < info_.frames) {
        throw ToolError("input " + path_ + " ends early: read " + std::to_string(position_) +
                        " of the " + std::to_string(info_.frames) + " frames it promises");
    }
    held_ = static_cast<std::size_t>(got) * channels;
    next_ = 0;
    // A file of exactly 32768 frames fills two stretches without setting this; a third refill then
    // gets 0 frames, and read() stops on the empty buffer.
    ended_ = got < kBufferedFrames;
}

sf_count_t SoundReader::read(float* interleaved, sf_count_t count) {
    const auto channels = static_cast<std::size_t>(info_.channels);
    sf_count_t done = 0;
    while (done < count) {
        if (next_ == held_) {
            if (ended_) break;
            refill();
            if (held_ == 0) break;
        }
        // next_ and held_ count samples while count and done count frames, hence the division.
        // Since next_ moves by whole frames, the division leaves no remainder. A request that
        // crosses the end of a stretch takes what is left and goes round again.
        const auto frames = std::min<std::size_t>(static_cast<std::size_t>(count - done),
                                                  (held_ - next_) / channels);
        std::copy_n(buffer_.data() + next_, frames * channels,
                    interleaved + static_cast<std::size_t>(done) * channels);
        next_ += frames * channels;
        done += static_cast<sf_count_t>(frames);
    }
    return done;
}

SoundWriter::SoundWriter(const std::string& path, const OutputFormat& format, int channels,
                         int sampleRate)
    : path_(path), channels_(channels > 0 ? channels : 1) {
    // Reserved once so that small blocks do not make the buffer grow step by step.
    pending_.reserve(static_cast<std::size_t>(kBufferedFrames) *
                     static_cast<std::size_t>(channels_));
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = sampleRate;
    info.format = format.sndfileFormat;
    // Checked before anything is created, so a refused format leaves no temporary file behind.
    if (!sf_format_check(&info)) {
        throw ToolError(std::string("format ") + format.name + " cannot hold " +
                        std::to_string(channels) + " channels at " + std::to_string(sampleRate) +
                        " Hz");
    }

    // The temporary file sits beside the target because a rename works only within one file
    // system. For "out/a.wav" the pattern is "out/.a.wav.XXXXXX"; mkstemp overwrites the X's in
    // place and so needs a writable, null-terminated buffer.
    fs::path target(path);
    fs::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        throw ToolError("cannot write into folder " + folder.string() + ": " +
                        std::strerror(errno));
    }
    // Recorded as soon as the file exists, since discard() needs the name to remove it.
    temporary_ = name.data();
    // mkstemp makes the file private to its owner; the output gets the mode any new file would.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, static_cast<mode_t>(0666 & ~mask));
    ::close(fd);

    file_ = sf_open(temporary_.c_str(), SFM_WRITE, &info);
    if (file_ == nullptr) {
        const std::string why = sf_strerror(nullptr);
        // Called by hand because the destructor does not run when the constructor throws; the
        // reason was copied first, before further calls could change it.
        discard();
        throw ToolError("cannot write " + path + ": " + why);
    }
    // Integer formats clip what lies beyond full scale instead of wrapping it round.
    sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    // Float files would otherwise carry a PEAK chunk, which holds the time of writing: the same
    // sound written a second later would differ in its bytes. Without it a render is reproducible
    // byte for byte; the summary line reports the peaks anyway.
    sf_command(file_, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
}

SoundWriter::~SoundWriter() {
    if (!committed_) discard();
}

// Works from any state: after a failed commit() the handle is already null and only the temporary
// file is left to remove.
void SoundWriter::discard() {
    if (file_ != nullptr) sf_close(file_);
    file_ = nullptr;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
}

void SoundWriter::write(const float* interleaved, sf_count_t frames) {
    if (frames <= 0) return;
    pending_.insert(
        pending_.end(), interleaved,
        interleaved + static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels_));
    // A block may overshoot the threshold, and flush() then encodes everything pending at once,
    // even a whole signal handed over in a single call.
    if (pending_.size() >=
        static_cast<std::size_t>(kBufferedFrames) * static_cast<std::size_t>(channels_)) {
        flush();
    }
}

void SoundWriter::flush() {
    const auto frames =
        static_cast<sf_count_t>(pending_.size() / static_cast<std::size_t>(channels_));
    // Fewer frames written than asked for, as on a full disk, counts as a failure. Zero frames are
    // skipped, so commit() may flush an empty buffer.
    if (frames > 0 && sf_writef_float(file_, pending_.data(), frames) != frames) {
        throw ToolError("cannot write " + path_ + ": " + sf_strerror(file_));
    }
    pending_.clear();
}

void SoundWriter::commit() {
    flush();
    // Closing completes the header and can itself fail, so it comes before the rename: a file that
    // could not be finished does not replace the target.
    const int closed = sf_close(file_);
    // Cleared before the result is checked, so that discard() does not close the handle a second
    // time. The message below uses the error number because the handle is gone.
    file_ = nullptr;
    if (closed != 0) throw ToolError("cannot finish " + path_ + ": " + sf_error_number(closed));
    if (std::rename(temporary_.c_str(), path_.c_str()) != 0) {
        throw ToolError("cannot write " + path_ + ": " + std::strerror(errno));
    }
    // Set last, so that a throw from any earlier step leaves the destructor to remove the
    // temporary file.
    committed_ = true;
}

}  // namespace tavrenix::tools
