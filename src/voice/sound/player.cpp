#include "player.h"

#include "speech.h"
#include "wav.h"

#include <QFile>
#include <chrono>
#include <cstdio>

namespace sumwick::voice {

QByteArray effectSamples(Effect effect) {
    static const char *const names[] = {nullptr, "right", "wrong", "timeout", "sun",
                                        "medal", "cup", "roundend"};
    const char *name = names[int(effect)];
    if (!name)
        return {};
    QFile file(QStringLiteral(":/sound/%1.wav").arg(QLatin1String(name)));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const auto pcm = decodeWav(file.readAll());
    return pcm && pcm->rate == Speech::rate ? pcm->samples : QByteArray();
}

Player::Player(std::unique_ptr<AudioOutput> output, std::function<void(const QString &)> warn)
    : output_(std::move(output)), warn_(std::move(warn)) {
    if (!warn_)
        warn_ = [](const QString &why) {
            std::fprintf(stderr, "sumwick: no sound output (%s); this run stays silent\n",
                         qUtf8Printable(why));
        };
    thread_ = std::thread([this] { run(); });
}

Player::~Player() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
        jobs_.clear();
        ++generation_;
    }
    wake_.notify_all();
    thread_.join();
}

void Player::play(Effect effect, const QString &text, int speed, bool interrupt) {
    {
        std::lock_guard lock(mutex_);
        if (interrupt) {
            jobs_.clear();
            ++generation_;
        }
        jobs_.push_back({effect, text, speed, false, generation_.load()});
    }
    wake_.notify_one();
}

void Player::prepareVoice() {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back({Effect::None, {}, 100, true, generation_.load()});
    }
    wake_.notify_one();
}

void Player::run() {
    bool open = false;
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            const bool woken = wake_.wait_for(lock, std::chrono::milliseconds(idleCloseMs),
                                              [this] { return quit_ || !jobs_.empty(); });
            if (quit_)
                break;
            if (!woken) {
                lock.unlock();
                if (open)
                    output_->close();
                open = false;
                continue;
            }
            job = jobs_.front();
            jobs_.pop_front();
        }
        perform(job, open);
    }
    if (open) {
        output_->flush();
        output_->close();
    }
}

void Player::perform(const Job &job, bool &open) {
    if (job.prepareOnly) {
        Speech::ready();
        return;
    }
    const auto current = [&] { return generation_.load() == job.generation; };
    if (!current())
        return;
    if (!open && !(open = output_->open(Speech::rate))) {
        // Without an output nothing waits to be played: the next cue tries again.
        {
            std::lock_guard lock(mutex_);
            jobs_.clear();
        }
        if (!warned_) {
            warned_ = true;
            warn_(output_->error());
        }
        return;
    }
    bool ok = true;
    // Written in pieces of 50 ms, so a new question cuts an old sound short.
    constexpr qsizetype piece = Speech::rate / 20 * 2;
    const QByteArray effect = effectSamples(job.effect);
    for (qsizetype at = 0; ok && at < effect.size() && current(); at += piece)
        ok = output_->write(effect.constData() + at, qMin(piece, effect.size() - at));
    if (ok && !job.text.isEmpty() && current())
        Speech::say(job.text, job.speed, [&](const short *samples, int count) {
            ok = current() && output_->write(samples, qsizetype(count) * 2);
            return ok;
        });
    if (!current())
        output_->flush();
    if (!ok && current()) {
        // The server went away: open again at the next sound.
        output_->close();
        open = false;
    }
}

} // namespace sumwick::voice
