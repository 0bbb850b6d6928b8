// FFmpeg is not built with ThreadSanitizer: its frame-threaded decoders hand
// buffers between their own threads with atomics the sanitizer cannot see,
// and it reports the malloc/free pairs inside the library as races. Ignore
// the allocation calls made from inside FFmpeg; everything in this project,
// including its own calls into FFmpeg objects, stays checked.

extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libavutil.so\n"
           "called_from_lib:libavcodec.so\n";
}
