/*
 * Loads the stub library and drives it through its exported C functions, each looked up by name at
 * the moment it is called. Creating a control resets the stub; a test then scripts segments,
 * results or failures, lets the application run, and reads back what the stub recorded. That
 * record lives in the library and not in this object, so a second control wipes what the first one
 * set.
 */
#pragma once

#include <QByteArray>
#include <QLibrary>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <vector>

namespace quillora::test {

// The scripting side of the whisper.cpp stand-in, reached through the same loaded copy
// the application binds, so both see one state.
class WhisperStubControl {
public:
    static QString path() { return QStringLiteral(QUILLORA_WHISPER_STUB); }
    static QString incompletePath() { return QStringLiteral(QUILLORA_WHISPER_STUB_INCOMPLETE); }
    // Copies that report whisper.cpp 1.8.0, and none at all.
    static QString otherReleasePath() { return QStringLiteral(QUILLORA_WHISPER_STUB_OTHER_RELEASE); }
    static QString unversionedPath() { return QStringLiteral(QUILLORA_WHISPER_STUB_UNVERSIONED); }

    // A failed load only records a test failure here; the reset call that follows then throws,
    // because no symbol can be resolved.
    WhisperStubControl() : _library(path()) {
        EXPECT_TRUE(_library.load()) << _library.errorString().toStdString();
        call<void (*)()>("whisper_stub_reset")();
    }

    // All byte arrays are stored before any pointer is taken. The pointers are valid only until
    // this method returns, as `utf8` is destroyed then.
    void setSegments(const QStringList& segments) {
        std::vector<QByteArray> utf8;
        for (const QString& s : segments) utf8.push_back(s.toUtf8());
        std::vector<const char*> pointers;
        for (const QByteArray& s : utf8) pointers.push_back(s.constData());
        call<void (*)(const char* const*, int)>("whisper_stub_set_segments")(pointers.data(), static_cast<int>(pointers.size()));
    }
    void setFullResult(int result) { call<void (*)(int)>("whisper_stub_set_full_result")(result); }
    void setInitFails(bool fails) { call<void (*)(int)>("whisper_stub_set_init_fails")(fails ? 1 : 0); }

    int liveContexts() { return call<int (*)()>("whisper_stub_live_contexts")(); }
    int runs() { return call<int (*)()>("whisper_stub_runs")(); }
    QString lastLanguage() { return text("whisper_stub_last_language"); }
    QString lastModelPath() { return text("whisper_stub_last_model_path"); }
    int lastTranslate() { return call<int (*)()>("whisper_stub_last_translate")(); }
    int lastProcessors() { return call<int (*)()>("whisper_stub_last_processors")(); }
    int lastSampleCount() { return call<int (*)()>("whisper_stub_last_sample_count")(); }
    float lastSample(int index) { return call<float (*)(int)>("whisper_stub_last_sample")(index); }
    bool defaultsIntact() { return call<int (*)()>("whisper_stub_defaults_intact")() == 1; }

private:
    // The cast is unchecked, so `Fn` must match the exported function's signature exactly. A
    // missing symbol throws instead of leading to a call through null.
    template <typename Fn>
    Fn call(const char* symbol) {
        auto fn = reinterpret_cast<Fn>(_library.resolve(symbol));
        if (!fn) throw std::runtime_error(std::string("stub lacks ") + symbol);
        return fn;
    }
    // The stub writes into a caller-owned buffer and is told its size. Decoding stops at the first
    // zero byte.
    QString text(const char* symbol) {
        char buffer[4096] = {};
        call<void (*)(char*, int)>(symbol)(buffer, sizeof buffer);
        return QString::fromUtf8(buffer);
    }

    QLibrary _library;
};

}  // namespace quillora::test
