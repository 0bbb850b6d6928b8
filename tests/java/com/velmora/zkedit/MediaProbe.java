package com.velmora.zkedit;

import java.io.ByteArrayOutputStream;
import java.io.InputStream;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.TimeUnit;

/** What an exported file holds, as FFmpeg's ffprobe reads it. */
final class MediaProbe {
    static final class Stream {
        String type;
        double start;
        double duration;
        final List<Double> packetTimes = new ArrayList<>();
        final List<Double> packetEnds = new ArrayList<>();
    }

    final List<Stream> streams = new ArrayList<>();

    static MediaProbe of(String path) throws Exception {
        MediaProbe probe = new MediaProbe();
        for (String line : run("ffprobe", "-v", "error", "-show_entries",
                "stream=index,codec_type,start_time,duration", "-of", "csv=p=0", path)) {
            String[] f = line.split(",");
            if (f.length < 4) continue;
            Stream s = new Stream();
            s.type = f[1];
            s.start = Double.parseDouble(f[2]);
            s.duration = Double.parseDouble(f[3]);
            probe.streams.add(s);
        }
        for (String line : run("ffprobe", "-v", "error", "-show_entries",
                "packet=stream_index,pts_time,duration_time", "-of", "csv=p=0", path)) {
            String[] f = line.split(",");
            if (f.length < 3) continue;
            Stream s = probe.streams.get(Integer.parseInt(f[0]));
            double pts = Double.parseDouble(f[1]);
            s.packetTimes.add(pts);
            s.packetEnds.add(pts + Double.parseDouble(f[2]));
        }
        for (Stream s : probe.streams) s.packetTimes.sort(null);
        return probe;
    }

    /** The mean and the peak level of the file's sound in dB, as FFmpeg's volumedetect measures them. */
    static double[] soundLevels(String path) throws Exception {
        double mean = Double.NaN;
        double max = Double.NaN;
        for (String line : run("ffmpeg", "-hide_banner", "-nostdin", "-i", path, "-map", "0:a", "-af", "volumedetect",
                "-f", "null", "-")) {
            if (line.contains("mean_volume:")) mean = Double.parseDouble(line.replaceAll(".*mean_volume: *([-0-9.]+).*", "$1"));
            if (line.contains("max_volume:")) max = Double.parseDouble(line.replaceAll(".*max_volume: *([-0-9.]+).*", "$1"));
        }
        return new double[] {mean, max};
    }

    Stream stream(String type) {
        for (Stream s : streams) {
            if (s.type.equals(type)) return s;
        }
        return null;
    }

    static List<String> run(String... command) throws Exception {
        Process process = new ProcessBuilder(command).redirectErrorStream(true).start();
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        try (InputStream in = process.getInputStream()) {
            in.transferTo(out);
        }
        if (!process.waitFor(60, TimeUnit.SECONDS) || process.exitValue() != 0) {
            throw new IllegalStateException(String.join(" ", command) + ": " + out.toString(StandardCharsets.UTF_8));
        }
        List<String> lines = new ArrayList<>();
        for (String line : out.toString(StandardCharsets.UTF_8).split("\n")) {
            if (!line.isBlank()) lines.add(line.trim());
        }
        return lines;
    }
}
