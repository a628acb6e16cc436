#include "output.h"

#include <pcaudiolib/audio.h>

#include <dlfcn.h>

namespace sumwick::voice {

namespace {

// ALSA prints a page of its configuration errors to stderr on a machine without a sound
// card; the player says it once, in its own words.
void quietAlsa(const char *, int, const char *, int, const char *, ...) {}

void silenceAlsa() {
    static const bool done = [] {
        if (void *lib = dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD)) {
            using SetHandler = int (*)(void (*)(const char *, int, const char *, int,
                                                const char *, ...));
            if (auto set = reinterpret_cast<SetHandler>(dlsym(lib, "snd_lib_error_set_handler")))
                set(quietAlsa);
            dlclose(lib);
        }
        return true;
    }();
    Q_UNUSED(done);
}

class PcAudioOutput final : public AudioOutput {
public:
    ~PcAudioOutput() override {
        close();
        if (object_)
            audio_object_destroy(object_);
    }
    bool open(int rate) override {
        silenceAlsa();
        if (!object_)
            object_ = create_audio_device_object(nullptr, "Sumwick", "Sumwick");
        if (!object_) {
            error_ = QStringLiteral("no audio object");
            return false;
        }
        const int status = audio_object_open(object_, AUDIO_OBJECT_FORMAT_S16LE, uint32_t(rate), 1);
        if (status != 0) {
            error_ = QString::fromLocal8Bit(audio_object_strerror(object_, status));
            return false;
        }
        open_ = true;
        return true;
    }
    bool write(const void *data, qsizetype bytes) override {
        const int status = audio_object_write(object_, data, size_t(bytes));
        if (status != 0)
            error_ = QString::fromLocal8Bit(audio_object_strerror(object_, status));
        return status == 0;
    }
    void flush() override {
        if (open_)
            audio_object_flush(object_);
    }
    void close() override {
        if (!open_)
            return;
        audio_object_drain(object_);
        audio_object_close(object_);
        open_ = false;
    }
    QString error() const override { return error_; }

private:
    audio_object *object_ = nullptr;
    bool open_ = false;
    QString error_;
};

} // namespace

std::unique_ptr<AudioOutput> systemOutput() { return std::make_unique<PcAudioOutput>(); }

} // namespace sumwick::voice
