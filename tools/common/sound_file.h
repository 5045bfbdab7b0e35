// Sound files for the command-line tools, through libsndfile: reading whatever it reads, with the
// checks that catch a file cut short, and writing through a temporary file beside the target so
// that a failed or interrupted run never leaves half a file under the name asked for.
#pragma once

#include <sndfile.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace tavrenix::tools {

// A failure the user can act on; its text is the whole one-line message.
struct ToolError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A mistake in the command line rather than a failure of a file or a plug-in: a format it names
// that does not exist, a parameter, program or preset the plug-in does not have, a value outside
// its range. The tools exit with 2 for it, as for an option they do not know, and with 1 for any
// other ToolError.
struct UsageError : ToolError {
    using ToolError::ToolError;
};

// A container and encoding the tools write.
struct OutputFormat {
    const char* name;         // what --format takes
    int sndfileFormat;        // SF_FORMAT_* major | subtype
    const char* description;  // for --help
};

// Every format by name, the default (32-bit float WAV) first.
const std::vector<OutputFormat>& outputFormats();
// The format of the given --format name; throws UsageError naming the choices.
const OutputFormat& outputFormatNamed(const std::string& name);
// The format that the file name's extension asks for (.wav, .flac, .aiff, .ogg...); throws
// UsageError when the extension names none.
const OutputFormat& outputFormatForPath(const std::string& path);
// The extension a file written in format usually has: ".wav" for wav and wav16, ".flac"...
std::string extensionFor(const OutputFormat& format);
// "wav, wav16, ...": the names for messages and help.
std::string outputFormatNames();
// Whether the format stores integers (wav16, flac...), which hold nothing beyond full scale: the
// writer clips such samples there.
bool clipsAtFullScale(const OutputFormat& format);
// The float format to write instead of one that clips: the same container in 32-bit float where
// there is one (wav16: wav), else WAV (FLAC has no float encoding).
const OutputFormat& floatFormatFor(const OutputFormat& format);

// If libsndfile's log of an opened file says its header promises more sound than the file
// holds (the file was cut short), a description of that; empty otherwise. libsndfile reads such
// a file up to where it ends without reporting an error, which would turn a damaged recording
// into a short render without a word.
std::string truncationInLog(const std::string& log);

class SoundReader {
public:
    // Opens path; throws ToolError if it is missing, unreadable, a folder, not a sound file or
    // cut short.
    explicit SoundReader(const std::string& path);
    ~SoundReader();
    SoundReader(const SoundReader&) = delete;
    SoundReader& operator=(const SoundReader&) = delete;

    int channels() const { return info_.channels; }
    int sampleRate() const { return info_.samplerate; }
    // The frames the file holds; knownLength() is false for a stream whose length is unknown.
    sf_count_t frames() const { return info_.frames; }
    bool knownLength() const;

    // Reads up to count frames, interleaved, and returns how many it read: fewer only at the end.
    // Throws ToolError if the file cannot be decoded or ends before its promised length.
    sf_count_t read(float* interleaved, sf_count_t count);

private:
    // Decodes the next stretch of the file into the buffer.
    void refill();

    std::string path_;
    SF_INFO info_{};
    SNDFILE* file_ = nullptr;
    sf_count_t position_ = 0;  // frames decoded so far
    // Decoded frames: the file is read in stretches of kBufferedFrames, so that a render in small
    // blocks makes few system calls (which, with many renders at once, the cores would queue
    // for). Samples next_ to held_ are decoded and not yet handed out.
    std::vector<float> buffer_;
    std::size_t next_ = 0;
    std::size_t held_ = 0;
    bool ended_ = false;
};

class SoundWriter {
public:
    // Starts a file that will become path once commit() succeeds; until then the frames go to a
    // hidden temporary file in the same folder. Throws ToolError if the folder cannot be written
    // or the format cannot hold this many channels at this rate.
    SoundWriter(const std::string& path, const OutputFormat& format, int channels, int sampleRate);
    // Removes the temporary file unless commit() succeeded.
    ~SoundWriter();
    SoundWriter(const SoundWriter&) = delete;
    SoundWriter& operator=(const SoundWriter&) = delete;

    // Takes frames for the file; they are encoded a stretch of kBufferedFrames at a time.
    void write(const float* interleaved, sf_count_t frames);
    // Finishes the file and moves it to its name, replacing a file there.
    void commit();

private:
    void flush();
    void discard();

    std::string path_;
    std::string temporary_;
    SNDFILE* file_ = nullptr;
    int channels_ = 1;
    std::vector<float> pending_;  // frames taken but not yet encoded
    bool committed_ = false;
};

// The frames a reader decodes, or a writer encodes, at once.
constexpr sf_count_t kBufferedFrames = 16384;

}  // namespace tavrenix::tools
