#include "spreadsheet/xls/ole2_writer.h"

#include <gsf/gsf.h>

#include "platform/output_file.h"

// A GsfOutput that writes into an OutputFile: libgsf seeks back to write the header and the
// sector tables last, which OutputFile::WriteAt allows.
typedef struct {
    GsfOutput base;
    tabrix::OutputFile* file;
} TabrixFileSink;

typedef struct {
    GsfOutputClass base;
} TabrixFileSinkClass;

G_DEFINE_TYPE(TabrixFileSink, tabrix_file_sink, GSF_OUTPUT_TYPE)

namespace {

gboolean SinkWrite(GsfOutput* output, size_t count, guint8 const* data) {
    tabrix::OutputFile* file = reinterpret_cast<TabrixFileSink*>(output)->file;
    const auto at = static_cast<std::uint64_t>(output->cur_offset);
    const std::string_view bytes(reinterpret_cast<const char*>(data), count);
    if (at == file->Size())
        file->Write(bytes);
    else
        file->WriteAt(at, bytes);
    return file->Good() ? TRUE : FALSE;
}

gboolean SinkSeek(GsfOutput*, gsf_off_t, GSeekType) {
    return TRUE;  // the next write goes where cur_offset says
}

gboolean SinkClose(GsfOutput*) {
    return TRUE;  // the OutputFile's owner finishes it
}

void InitGsfOnce() {
    static const bool done = [] {
        gsf_init();
        return true;
    }();
    (void)done;
}

std::string GsfErrorText(GsfOutput* output, const char* what) {
    const GError* error = output ? gsf_output_error(output) : nullptr;
    return std::string(what) + (error && error->message ? std::string(": ") + error->message : "");
}

}  // namespace

static void tabrix_file_sink_init(TabrixFileSink* sink) {
    sink->file = nullptr;
}

static void tabrix_file_sink_class_init(TabrixFileSinkClass* klass) {
    GsfOutputClass* output = reinterpret_cast<GsfOutputClass*>(klass);
    output->Write = SinkWrite;
    output->Seek = SinkSeek;
    output->Close = SinkClose;
}

namespace tabrix {

CompoundStreamWriter::~CompoundStreamWriter() {
    Release();
}

void CompoundStreamWriter::Release() {
    if (stream_) {
        if (!gsf_output_is_closed(GSF_OUTPUT(stream_)))
            gsf_output_close(GSF_OUTPUT(stream_));
        g_object_unref(stream_);
    }
    if (root_) {
        if (!gsf_output_is_closed(GSF_OUTPUT(root_)))
            gsf_output_close(GSF_OUTPUT(root_));
        g_object_unref(root_);
    }
    if (sink_)
        g_object_unref(sink_);
    stream_ = root_ = sink_ = nullptr;
}

int CompoundStreamWriter::Open(OutputFile& file, const char* streamName, std::string* error) {
    InitGsfOnce();
    Release();
    file_ = &file;
    good_ = true;
    auto* sink = static_cast<TabrixFileSink*>(g_object_new(tabrix_file_sink_get_type(), nullptr));
    sink->file = &file;
    sink_ = sink;
    GsfOutfile* root = gsf_outfile_msole_new(GSF_OUTPUT(sink));
    if (!root) {
        *error = "the compound file cannot be started";
        return 0;
    }
    root_ = root;
    GsfOutput* stream = gsf_outfile_new_child(root, streamName, FALSE);
    if (!stream) {
        *error = GsfErrorText(GSF_OUTPUT(root), "the workbook stream cannot be started");
        return 0;
    }
    stream_ = stream;
    return 1;
}

bool CompoundStreamWriter::Write(std::string_view bytes) {
    if (!good_ || !stream_)
        return false;
    if (!bytes.empty() && !gsf_output_write(GSF_OUTPUT(stream_), bytes.size(),
                                            reinterpret_cast<const guint8*>(bytes.data())))
        good_ = false;
    return good_;
}

int CompoundStreamWriter::Close(std::string* error) {
    if (!stream_ || !root_) {
        *error = "the compound file was not started";
        return 0;
    }
    const bool wrote = good_;
    const bool streamClosed = gsf_output_close(GSF_OUTPUT(stream_));
    const bool rootClosed = gsf_output_close(GSF_OUTPUT(root_));
    int result = 1;
    if (!wrote || !streamClosed || !rootClosed || !file_->Good()) {
        *error = file_->Good()
                     ? GsfErrorText(GSF_OUTPUT(root_), "the compound file cannot be written")
                     : file_->ErrorText();
        result = 0;
    }
    Release();
    return result;
}

}  // namespace tabrix
