/*
 * Turns the options into the list of patterns and formats a run saves under, or into the text of
 * the first contradiction found. PlanOutput settles the name and the number of pictures first,
 * because the checks on standard output and on the number field depend on both. It then parses the
 * name and reconciles its extension with the formats asked for. Targets are filled in last, so a
 * plan that comes back has passed all the checks.
 */
#include "tools/lumocap/output_plan.h"

#include <filesystem>

namespace lumo::capture {

namespace {

constexpr const char* kDefaultFolder = "out";
constexpr const char* kDefaultName = "frame-%04d";

struct KnownExtension {
  const char* extension;
  FileFormat format;
};
// Two extensions lead to JPEG; "jpg" stands first, so it is the one given to names without an
// extension. The entries are in lower case because OutputPattern::Extension returns lower case,
// which lets "A.PNG" be found as well.
constexpr KnownExtension kExtensions[] = {{"png", FileFormat::kPng},
                                          {"bmp", FileFormat::kBmp},
                                          {"jpg", FileFormat::kJpeg},
                                          {"jpeg", FileFormat::kJpeg}};

std::optional<FileFormat> FormatOfExtension(const std::string& extension) {
  for (const KnownExtension& known : kExtensions) {
    if (extension == known.extension) return known.format;
  }
  return std::nullopt;
}

// The extension a format's files are given where the name has none (the first listed).
const char* ExtensionOf(FileFormat format) {
  for (const KnownExtension& known : kExtensions) {
    if (known.format == format) return known.extension;
  }
  return "";
}

std::vector<FileFormat> Listed(const FileFormats& formats) {
  std::vector<FileFormat> listed;
  if (formats.png) listed.push_back(FileFormat::kPng);
  if (formats.bmp) listed.push_back(FileFormat::kBmp);
  if (formats.jpeg) listed.push_back(FileFormat::kJpeg);
  return listed;
}

}  // namespace

std::optional<OutputPlan> PlanOutput(const CaptureOptions& options, std::string* error) {
  OutputPlan plan;
  std::string name = options.output.value_or(kDefaultName);
  plan.standardOutput = name == "-";
  if (plan.standardOutput && options.outDir) {
    *error = "--out names a folder, and the pictures go to standard output";
    return std::nullopt;
  }
  // Standard output takes a single picture, so without a choice by the user it gets the last
  // frame, while files get every frame.
  plan.save = options.save.value_or(plan.standardOutput ? SaveMode::kLast : SaveMode::kAll);
  // The last frame counts as one picture however many frames are captured, so "--save last" needs
  // no number field in the name.
  const int pictures = plan.save == SaveMode::kAll    ? options.frames
                       : plan.save == SaveMode::kLast ? 1
                                                      : 0;
  // A folder given by the user also goes before a name given by the user, but the default folder
  // serves only the default name: no options give "out/frame-%04d", while a lone name "a.png"
  // stays in the current folder.
  if (!plan.standardOutput && (options.outDir || !options.output)) {
    name = (std::filesystem::path(options.outDir.value_or(kDefaultFolder)) / name).string();
  }
  std::optional<OutputPattern> pattern = OutputPattern::Parse(name, error);
  if (!pattern) return std::nullopt;
  if (plan.standardOutput && pictures > 1) {
    *error = "standard output takes one picture: use --save last or --frames 1";
    return std::nullopt;
  }
  if (!plan.standardOutput && !pattern->HasNumber() && pictures > 1) {
    *error = "the output name has no %d for the frame number, and " + std::to_string(pictures) +
             " pictures would be saved";
    return std::nullopt;
  }

  // An extension not in the table counts as none, so "shot.v2" alone is saved as PNG.
  const std::optional<FileFormat> named = FormatOfExtension(pattern->Extension());
  std::vector<FileFormat> formats = options.formats
                                        ? Listed(*options.formats)
                                        : std::vector<FileFormat>{named.value_or(FileFormat::kPng)};
  // A known extension allows exactly its own format: "a.png" with both PNG and BMP is refused,
  // since one name cannot serve two files.
  if (named && (formats.size() != 1 || formats[0] != *named)) {
    *error = "--format and the output name's extension ." + pattern->Extension() + " disagree";
    return std::nullopt;
  }
  if (plan.standardOutput && formats.size() != 1) {
    *error = "standard output takes one file format";
    return std::nullopt;
  }
  // Returning only here means that contradictions are reported even when no picture is to be
  // saved.
  if (pictures == 0) return plan;
  // A name of the user's with an extension of its own, or a lone format, is taken as it stands.
  const bool asWritten = plan.standardOutput || named || (options.output && formats.size() == 1);
  // "shot" with PNG and BMP gives shot.png and shot.bmp, and with BMP alone stays "shot". The
  // default name was not written by the user, so it gets its extension even for one format:
  // frame-%04d.png.
  for (FileFormat format : formats) {
    plan.targets.push_back(
        {format, asWritten ? *pattern : pattern->WithExtension(ExtensionOf(format))});
  }
  return plan;
}

}  // namespace lumo::capture
