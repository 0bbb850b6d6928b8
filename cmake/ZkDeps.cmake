# Third-party libraries, all from Debian packages (scripts/install-deps.sh).
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)

pkg_check_modules(ZK_FFMPEG REQUIRED IMPORTED_TARGET
  libavformat libavcodec libavfilter libavutil libswscale libswresample)
pkg_check_modules(ZK_FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(ZK_HARFBUZZ REQUIRED IMPORTED_TARGET harfbuzz)
pkg_check_modules(ZK_FRIBIDI REQUIRED IMPORTED_TARGET fribidi)
pkg_check_modules(ZK_CRYPTO REQUIRED IMPORTED_TARGET libcrypto)
pkg_check_modules(ZK_EGL REQUIRED IMPORTED_TARGET egl)
pkg_check_modules(ZK_GLES REQUIRED IMPORTED_TARGET glesv2)
pkg_check_modules(ZK_CLIPPER REQUIRED IMPORTED_TARGET polyclipping)

find_path(ZK_RAPIDJSON_INCLUDE rapidjson/document.h REQUIRED)
find_path(ZK_FREEIMAGE_INCLUDE FreeImage.h REQUIRED)
find_library(ZK_FREEIMAGE_LIB freeimage REQUIRED)
find_path(ZK_GIF_INCLUDE gif_lib.h REQUIRED)
find_library(ZK_GIF_LIB gif REQUIRED)
find_path(ZK_SONIC_INCLUDE sonic.h REQUIRED)
find_library(ZK_SONIC_LIB sonic REQUIRED)

# Only the JNI headers: the library is loaded by a Java VM and never links one.
set(ZK_JDK_HOME "/usr/lib/jvm/java-17-openjdk-amd64" CACHE PATH "JDK whose JNI headers are used")
find_path(ZK_JNI_INCLUDE jni.h HINTS ${ZK_JDK_HOME}/include NO_DEFAULT_PATH REQUIRED)
find_path(ZK_JNI_MD_INCLUDE jni_md.h HINTS ${ZK_JDK_HOME}/include/linux NO_DEFAULT_PATH REQUIRED)

add_library(zk_deps INTERFACE)
target_include_directories(zk_deps INTERFACE
  ${ZK_RAPIDJSON_INCLUDE} ${ZK_FREEIMAGE_INCLUDE} ${ZK_GIF_INCLUDE} ${ZK_SONIC_INCLUDE}
  ${ZK_JNI_INCLUDE} ${ZK_JNI_MD_INCLUDE})
target_link_libraries(zk_deps INTERFACE
  PkgConfig::ZK_FFMPEG PkgConfig::ZK_FREETYPE PkgConfig::ZK_HARFBUZZ PkgConfig::ZK_CRYPTO
  PkgConfig::ZK_EGL PkgConfig::ZK_GLES PkgConfig::ZK_CLIPPER PkgConfig::ZK_FRIBIDI
  ${ZK_FREEIMAGE_LIB} ${ZK_GIF_LIB} ${ZK_SONIC_LIB})
