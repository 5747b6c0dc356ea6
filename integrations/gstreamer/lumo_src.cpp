/*
 * Implements a live GStreamer push source on top of the camera's capture controller. Start opens
 * the camera and builds its caps, Fixate or SetCaps has the controller accept a format and creates
 * the frame stream, and Fill turns one captured picture into one buffer. Settings from the
 * application are collected under the object lock, and the streaming side hands them to the
 * controller before the next capture. After a capture the controller's settings are read back, so
 * property reads follow the automatic exposure. Stop ends the stream before the camera it reads
 * from.
 */
#include "integrations/gstreamer/lumo_src.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "integrations/client/camera_list.h"
#include "integrations/client/format_negotiation.h"
#include "integrations/client/frame_stream.h"
#include "integrations/client/offered_sizes.h"
#include "integrations/client/source_controls.h"
#include "integrations/client/top_down_copy.h"
#include "integrations/gstreamer/frame_rate_meter.h"
#include "integrations/gstreamer/gstreamer.h"
#include "integrations/gstreamer/open_camera.h"
#include "integrations/gstreamer/video_caps.h"

GST_DEBUG_CATEGORY_STATIC(lumo_src_debug);
#define GST_CAT_DEFAULT lumo_src_debug

namespace {

using lumo::capture::FrameStream;
using lumo::gst::OpenCamera;
using PictureSettings = lumo::capture::SourceControls;

// Shared by the quality and zoom properties: kStored makes RequestFor leave that wish out of the
// format request, while the other two stand for fast and still, or in and out.
enum FormatChoice { kStored = 0, kFirstChoice = 1, kSecondChoice = 2 };

// The colour separation's Sharpness values.
enum class Sharpness : int32_t { kSoft = 0, kStandard = 1, kHard = 2 };

// GObject reserves property id 0, so the real ids start at 1.
enum {
  PROP_0,
  PROP_CAMERA,
  PROP_QUALITY,
  PROP_ZOOM,
  PROP_AUTO_EXPOSURE,
  PROP_BRIGHTNESS,
  PROP_SHUTTER,
  PROP_GAIN,
  PROP_AUTO_WHITE_BALANCE,
  PROP_RED,
  PROP_GREEN,
  PROP_BLUE,
  PROP_GAMMA,
  PROP_SHARPNESS,
};

// The controller's values on a fresh install, shown while no camera is open.
constexpr gboolean kDefaultAutoExposure = TRUE;
constexpr guint kDefaultBrightness = 0;
constexpr guint kDefaultShutter = 200;
constexpr guint kDefaultGain = 1800;
constexpr gboolean kDefaultAutoWhiteBalance = TRUE;
constexpr guint kDefaultGamma = 18;
constexpr gint kWhiteBalanceLimit = lumo::capture::kColourGainMax;
constexpr guint kBrightnessLimit = lumo::capture::kBrightnessMax;
// Gamma is held times ten: 1 to 50 stands for 0.1 to 5.0, and the default 18 for 1.8.
constexpr guint kGammaMin = 1;
constexpr guint kGammaMax = 50;

// The camera property's default: the camera the transport finds by itself.
constexpr gint kTransportsCamera = -1;
// Bounds the property's range only; whether such a camera is plugged is checked in Start.
constexpr gint kHighestCamera = 9;

// Frames taken while the format is settled, to measure how fast the camera delivers it; the
// last of them becomes the first buffer.
constexpr int kMeasuredFrames = 3;

constexpr const char* kBrightnessChannel = "BRIGHTNESS";

// What the application thread sets; guarded by the object lock.
struct Properties {
  // Start reads this once, so a change while the camera is open waits for the next start.
  gint camera = kTransportsCamera;
  // Quality and zoom hold FormatChoice values, which RequestFor translates at each negotiation.
  int quality = kStored;
  int zoom = kStored;
  PictureSettings requested;          // everything asked for, given again at every start
  PictureSettings pending;            // not yet handed to the colour separation
  std::optional<CSVideoSource> live;  // after the last frame, while streaming
};

// The streaming side: touched by start, stop and the streaming thread, which the base class
// never runs at once.
struct Streaming {
  // Declared before the stream: members are destroyed in reverse order, so the stream goes while
  // the controller it was built on still exists.
  std::unique_ptr<OpenCamera> camera;
  GstCaps* caps = nullptr;  // of the open camera; also read by get_caps under the object lock
  std::unique_ptr<FrameStream> stream;
  // The format the controller accepted last; it means something only while `stream` is set.
  BITMAPINFOHEADER header{};
  // From the caps set last; Fill maps its buffers with it.
  GstVideoInfo info{};
  lumo::gst::FrameRateMeter meter;
  // Atomic because a latency query can come from another thread than the streaming one. It stays
  // none until two frames have been timed.
  std::atomic<GstClockTime> latency{GST_CLOCK_TIME_NONE};
  bool pictureWaiting = false;  // the last measured frame, not yet pushed
  // The running time taken right after the waiting picture was captured.
  GstClockTime pictureTime = GST_CLOCK_TIME_NONE;
  // Buffers filled since Start, which is also the offset of the next one. Frames used only for
  // measuring are not counted.
  guint64 frames = 0;
};

}  // namespace

// GObject allocates this struct as zeroed memory and runs no C++ constructors or destructors on
// it, so the C++ state sits behind pointers that init creates and Finalize deletes.
struct _GstLumoSrc {
  GstPushSrc parent;
  Properties* props;
  Streaming* streaming;
  GList* channels;
};

static void gst_lumo_src_color_balance_init(GstColorBalanceInterface* iface);

G_DEFINE_TYPE_WITH_CODE(GstLumoSrc, gst_lumo_src, GST_TYPE_PUSH_SRC,
                        G_IMPLEMENT_INTERFACE(GST_TYPE_COLOR_BALANCE,
                                              gst_lumo_src_color_balance_init))

namespace {

GType QualityType() {
  static GType type = 0;
  static const GEnumValue values[] = {{kStored, "The stored setting", "stored"},
                                      {kFirstChoice, "Fast colour rendering", "fast"},
                                      {kSecondChoice, "High-quality colour rendering", "still"},
                                      {0, nullptr, nullptr}};
  // Several threads may ask for the type at once: one registers it while the others wait for the
  // result. GObject goes on using the value table after registration, so the table has to be
  // static.
  if (g_once_init_enter(&type))
    g_once_init_leave(&type, g_enum_register_static("GstLumoQuality", values));
  return type;
}

GType ZoomType() {
  static GType type = 0;
  static const GEnumValue values[] = {
      {kStored, "The stored setting", "stored"},
      {kFirstChoice, "A window of the sensor at the picture's size", "in"},
      {kSecondChoice, "The whole field, scaled", "out"},
      {0, nullptr, nullptr}};
  if (g_once_init_enter(&type))
    g_once_init_leave(&type, g_enum_register_static("GstLumoZoom", values));
  return type;
}

// The enum numbers are the Sharpness values themselves, so SetProperty passes them on unmapped,
// unlike quality and zoom.
GType SharpnessType() {
  static GType type = 0;
  static const GEnumValue values[] = {
      {static_cast<gint>(Sharpness::kSoft), "Soft edges", "soft"},
      {static_cast<gint>(Sharpness::kStandard), "Standard edge enhancement", "standard"},
      {static_cast<gint>(Sharpness::kHard), "Hard edges", "hard"},
      {0, nullptr, nullptr}};
  if (g_once_init_enter(&type)) {
    g_once_init_leave(&type, g_enum_register_static("GstLumoSharpness", values));
  }
  return type;
}

GstLumoSrc* Self(gpointer object) { return GST_LUMO_SRC(object); }

// Holds the object lock for a scope.
class ObjectLock {
 public:
  // The object lock is not recursive. Code inside such a scope must not call anything that takes
  // it again, such as Request, GiveSettings or a property read on the same element, or it
  // deadlocks.
  explicit ObjectLock(gpointer object) : object_(GST_OBJECT(object)) { GST_OBJECT_LOCK(object_); }
  ~ObjectLock() { GST_OBJECT_UNLOCK(object_); }
  // A copy would unlock the same mutex a second time.
  ObjectLock(const ObjectLock&) = delete;
  ObjectLock& operator=(const ObjectLock&) = delete;

 private:
  GstObject* object_;
};

// Records a change twice in one locked step: in `requested`, which outlives a stop, and in
// `pending`, which GiveSettings empties. With no camera open the change simply waits, and Start
// refills `pending` from `requested`.
void Request(GstLumoSrc* self, const PictureSettings& change) {
  ObjectLock lock(self);
  self->props->requested.Merge(change);
  self->props->pending.Merge(change);
}

// Settings asked for since the last frame go to the colour separation before the next one. They
// stay pending until the live record holds them, so a property read in between sees them.
void GiveSettings(GstLumoSrc* self) {
  PictureSettings change;
  {
    ObjectLock lock(self);
    if (!self->props->pending.Any()) return;
    // Works on a copy so that the lock is free during the controller calls below; the application
    // can go on setting properties meanwhile.
    change = self->props->pending;
  }
  const lumo::capture::ControllerBinding& controller = self->streaming->camera->Controller();
  CSVideoSource source{};
  // The current record is read first and only then changed, so fields nobody asked for go back as
  // they were read, for example a shutter the automatic exposure has moved.
  controller.GetCSVideoSource(&source);
  change.ApplyTo(&source);
  controller.SetCSVideoSource(&source);
  // If gamma 18 was copied above and 22 is asked for during the controller calls, `pending` no
  // longer equals `change` and is kept, so 22 goes out with the next call.
  ObjectLock lock(self);
  self->props->live = source;
  // Asked for again meanwhile: given before the next frame.
  if (self->props->pending == change) self->props->pending = PictureSettings();
}

// Reads the controller's record back after a frame, since the automatic exposure may have moved
// shutter and gain, and publishes it for GetProperty. The controller is asked before the lock is
// taken.
void KeepLiveSource(GstLumoSrc* self) {
  CSVideoSource source{};
  self->streaming->camera->Controller().GetCSVideoSource(&source);
  ObjectLock lock(self);
  self->props->live = source;
}

// Running time is the clock's time less the element's base time: a clock at 12 s with a base of 10
// s gives 2 s. Without a clock the result is none, and a clock not yet past the base gives 0,
// where the unsigned subtraction would wrap.
GstClockTime RunningTimeNow(GstLumoSrc* self) {
  GstClock* clock = gst_element_get_clock(GST_ELEMENT(self));
  if (clock == nullptr) return GST_CLOCK_TIME_NONE;
  const GstClockTime now = gst_clock_get_time(clock);
  // gst_element_get_clock hands out a reference, which is returned here.
  gst_object_unref(clock);
  const GstClockTime base = gst_element_get_base_time(GST_ELEMENT(self));
  return now > base ? now - base : 0;
}

// Time for the frame rate meter, which needs a clock that only moves forward and must work without
// a pipeline clock. GLib counts microseconds, so 40000 becomes 40000000 ns.
GstClockTime MonotonicNow() {
  return static_cast<GstClockTime>(g_get_monotonic_time()) * GST_USECOND;
}

// Called for results other than kNew, so whatever is not a stall is reported as a read failure.
const char* ResultName(FrameStream::Result result) {
  return result == FrameStream::Result::kStalled ? "no new frame came"
                                                 : "a frame could not be read";
}

// One new frame into the stream's picture; false, with the error posted, when the camera stopped.
bool CaptureFrame(GstLumoSrc* self) {
  Streaming* s = self->streaming;
  // Before the wait for a frame, so that settings do not lag one more frame behind.
  GiveSettings(self);
  const FrameStream::Result result = s->stream->Next();
  // The error is posted here for both callers, which only have to give up.
  if (result != FrameStream::Result::kNew) {
    GST_ELEMENT_ERROR(self, RESOURCE, READ,
                      ("The camera stopped sending frames; it may have been unplugged."),
                      ("%s after %" G_GUINT64_FORMAT " frames", ResultName(result), s->frames));
    return false;
  }
  // Timed as soon as the frame is in, ahead of the read-back, whose own duration would otherwise
  // blur the measured period.
  s->meter.Add(MonotonicNow());
  KeepLiveSource(self);
  return true;
}

// Combines the size and depth from the caps with the application's quality and zoom. A choice left
// at kStored does not touch the request's field. It takes the object lock, so the caller must not
// hold it.
lumo::capture::FormatRequest RequestFor(GstLumoSrc* self, int width, int height, uint16_t bits) {
  lumo::capture::FormatRequest request;
  request.size = lumo::capture::PictureSize{width, height, {}};
  request.bits = bits;
  ObjectLock lock(self);
  if (self->props->quality != kStored) {
    request.quality = self->props->quality == kFirstChoice ? lumo::capture::Quality::kFast
                                                           : lumo::capture::Quality::kStill;
  }
  if (self->props->zoom != kStored) {
    request.zoom =
        self->props->zoom == kFirstChoice ? lumo::capture::Zoom::kIn : lumo::capture::Zoom::kOut;
  }
  return request;
}

// Has the controller accept the format of fixed caps and sizes the frame stream for it.
bool AcceptFormat(GstLumoSrc* self, const GstStructure* structure) {
  Streaming* s = self->streaming;
  int width = 0;
  int height = 0;
  // Null when the field is missing or not a string; it is tested before the conversion, which does
  // not accept null.
  const char* format = gst_structure_get_string(structure, "format");
  const std::optional<uint16_t> bits =
      format != nullptr ? lumo::gst::BitsFor(gst_video_format_from_string(format)) : std::nullopt;
  // A format for which BitsFor knows no depth is treated like a missing width or height.
  if (!gst_structure_get_int(structure, "width", &width) ||
      !gst_structure_get_int(structure, "height", &height) || !bits) {
    GST_ELEMENT_ERROR(self, CORE, NEGOTIATION, ("The caps name no picture the camera offers."),
                      ("%" GST_PTR_FORMAT, structure));
    return false;
  }
  const lumo::capture::ControllerBinding& controller = s->camera->Controller();
  BITMAPINFOHEADER accepted{};
  const std::string error =
      lumo::capture::NegotiateFormat(controller, RequestFor(self, width, height, *bits), &accepted);
  // An empty string means success. On a refusal the earlier stream and header stay as they were,
  // because they are replaced only below.
  if (!error.empty()) {
    GST_ELEMENT_ERROR(self, CORE, NEGOTIATION, ("The camera refused the format."),
                      ("%s", error.c_str()));
    return false;
  }
  // Built from the header the negotiation filled in, not from the size that was asked for.
  s->stream = std::make_unique<FrameStream>(controller, accepted);
  s->header = accepted;
  // A picture captured in the former format must not be pushed under the new caps.
  s->pictureWaiting = false;
  return true;
}

// Tells whether the stream already delivers the size and depth of these caps, as it does right
// after Fixate. Quality and zoom are not compared; changes to them are negotiated through Fixate.
bool MatchesAccepted(const Streaming* s, const GstVideoInfo& info) {
  return s->stream != nullptr && GST_VIDEO_INFO_WIDTH(&info) == s->header.biWidth &&
         GST_VIDEO_INFO_HEIGHT(&info) == s->header.biHeight &&
         lumo::gst::BitsFor(GST_VIDEO_INFO_FORMAT(&info)) == s->header.biBitCount;
}

// Maps the kind of failure to a GStreamer error code, so that an application can tell a busy
// camera from a controller that cannot be loaded.
void PostOpenError(GstLumoSrc* self, OpenCamera::Failure failure, const std::string& error,
                   const std::string& plugged) {
  switch (failure) {
    case OpenCamera::Failure::kBusy:
      GST_ELEMENT_ERROR(self, RESOURCE, BUSY,
                        ("The camera is already in use by another element of this program."),
                        ("%s", error.c_str()));
      break;
    case OpenCamera::Failure::kLibraries:
      GST_ELEMENT_ERROR(self, RESOURCE, OPEN_READ,
                        ("The camera's capture controller cannot be loaded."),
                        ("%s", error.c_str()));
      break;
    // Everything else, with the plugged numbers added to the debug text to show what could have
    // been chosen.
    default:
      GST_ELEMENT_ERROR(self, RESOURCE, NOT_FOUND, ("No Lumo camera could be opened."),
                        ("%s; plugged: %s", error.c_str(), plugged.c_str()));
      break;
  }
}

// --- GstBaseSrc ---

gboolean Start(GstBaseSrc* base) {
  GstLumoSrc* self = Self(base);
  Streaming* s = self->streaming;
  gint number = kTransportsCamera;
  {
    // Copied out so that the lock is not held during the opening below.
    ObjectLock lock(self);
    number = self->props->camera;
  }
  // Listing comes before opening, so that an absent camera gets a message of its own instead of a
  // general open failure.
  const std::vector<int> plugged = lumo::capture::PluggedDeviceNumbers();
  if (plugged.empty()) {
    GST_ELEMENT_ERROR(self, RESOURCE, NOT_FOUND, ("No Lumo camera is plugged in."), (nullptr));
    return FALSE;
  }
  std::string numbers;
  // Cameras 0 and 2 give "0, 2".
  for (int n : plugged) numbers += (numbers.empty() ? "" : ", ") + std::to_string(n);
  if (number != kTransportsCamera &&
      std::find(plugged.begin(), plugged.end(), number) == plugged.end()) {
    GST_ELEMENT_ERROR(self, RESOURCE, NOT_FOUND, ("Camera %d is not plugged in.", number),
                      ("plugged: %s", numbers.c_str()));
    return FALSE;
  }
  OpenCamera::Failure failure = OpenCamera::Failure::kNone;
  std::string error;
  // An empty number leaves the choice of camera to the transport.
  std::unique_ptr<OpenCamera> camera = OpenCamera::Open(
      number == kTransportsCamera ? std::nullopt : std::optional<int>(number), &failure, &error);
  if (camera == nullptr) {
    PostOpenError(self, failure, error, numbers);
    return FALSE;
  }
  const lumo::capture::ControllerBinding& controller = camera->Controller();
  BITMAPINFOHEADER stored{};
  // The size and depth in the stored header go to CameraCaps together with the offered sizes.
  controller.InitDestBIHeader(&stored);
  GstCaps* caps = lumo::gst::CameraCaps(lumo::capture::OfferedSizes(controller),
                                        {stored.biWidth, stored.biHeight, {}}, stored.biBitCount);
  // The element takes the camera over only here, so the failed returns above leave the streaming
  // state unchanged.
  s->camera = std::move(camera);
  s->meter.Reset();
  s->latency = GST_CLOCK_TIME_NONE;
  s->frames = 0;
  // Taken after the controller calls; it covers what GetCaps and the property functions may touch
  // from other threads.
  ObjectLock lock(self);
  gst_caps_replace(&s->caps, caps);
  // gst_caps_replace took a reference of its own, so the one from CameraCaps is dropped.
  gst_caps_unref(caps);
  // Replaces `pending` instead of merging: Request puts every change into both, so `requested`
  // already contains whatever was pending.
  self->props->pending = self->props->requested;
  // Until the first frame is in, properties answer from what was asked for, or from the defaults.
  self->props->live.reset();
  return TRUE;
}

gboolean Stop(GstBaseSrc* base) {
  GstLumoSrc* self = Self(base);
  Streaming* s = self->streaming;
  // The stream was built on the camera's controller, so it has to go first.
  s->stream.reset();
  s->pictureWaiting = false;
  // Closing stores the exposure the camera reached, as every client of the controller does.
  s->camera.reset();
  ObjectLock lock(self);
  // From here on GetCaps answers with the pad template again.
  gst_caps_replace(&s->caps, nullptr);
  self->props->live.reset();
  return TRUE;
}

// Answers with the open camera's caps, or with the pad template's while none is open, so the
// element can be linked before it starts. The caller owns the result.
GstCaps* GetCaps(GstBaseSrc* base, GstCaps* filter) {
  GstLumoSrc* self = Self(base);
  GstCaps* caps = nullptr;
  {
    ObjectLock lock(self);
    // The reference taken under the lock keeps the caps alive if Stop drops them a moment later.
    if (self->streaming->caps != nullptr) caps = gst_caps_ref(self->streaming->caps);
  }
  if (caps == nullptr) caps = gst_pad_get_pad_template_caps(GST_BASE_SRC_PAD(base));
  if (filter != nullptr) {
    // This mode keeps the order of the first argument, so the caller's preferences come before the
    // camera's.
    GstCaps* both = gst_caps_intersect_full(filter, caps, GST_CAPS_INTERSECT_FIRST);
    gst_caps_unref(caps);
    caps = both;
  }
  return caps;
}

// The format is settled here, where the caps can still carry the rate the camera delivers it at.
GstCaps* Fixate(GstBaseSrc* base, GstCaps* caps) {
  GstLumoSrc* self = Self(base);
  Streaming* s = self->streaming;
  caps = gst_caps_fixate(caps);
  // Caps have to be returned in any case. Without a camera or an accepted format they go back
  // fixed but without a rate, and SetCaps decides what follows.
  if (s->camera == nullptr || !AcceptFormat(self, gst_caps_get_structure(caps, 0))) return caps;
  // The meter keeps the shortest period it has seen: 20 ms left from a former format would hide
  // the 50 ms of the new one.
  s->meter.Reset();
  // Three frames give two periods. Frames at 0, 52 and 100 ms give 52 and 48 ms; the shorter one
  // counts, and 48 ms makes 20.833 frames per second.
  for (int i = 0; i < kMeasuredFrames; ++i) {
    if (!CaptureFrame(self)) {
      // With no stream, Fill answers that nothing is negotiated, and SetCaps cannot take the
      // format for accepted.
      s->stream.reset();
      return caps;
    }
  }
  // The stream still holds the last measured picture, and Fill pushes it without waiting for
  // another.
  s->pictureWaiting = true;
  s->pictureTime = RunningTimeNow(self);
  s->latency = s->meter.ShortestPeriod();
  gint numerator = 0;
  gint denominator = 1;
  s->meter.MaxRate(&numerator, &denominator);
  // Others may share these caps, and shared caps must not be changed. The call consumes our
  // reference and may return a copy.
  caps = gst_caps_make_writable(caps);
  gst_caps_set_simple(caps, lumo::gst::kMaxFramerateField, GST_TYPE_FRACTION, numerator,
                      denominator, nullptr);
  return caps;
}

gboolean SetCaps(GstBaseSrc* base, GstCaps* caps) {
  GstLumoSrc* self = Self(base);
  Streaming* s = self->streaming;
  GstVideoInfo info;
  if (s->camera == nullptr || !gst_video_info_from_caps(&info, caps)) return FALSE;
  // Normally Fixate has settled this format and nothing is negotiated. A second negotiation would
  // build a new stream and lose the waiting picture.
  if (!MatchesAccepted(s, info) && !AcceptFormat(self, gst_caps_get_structure(caps, 0))) {
    return FALSE;
  }
  // Stored only once the format is accepted, so Fill does not map buffers with a layout the camera
  // was refused.
  s->info = info;
  return TRUE;
}

// Settles where buffers come from: the first pool downstream proposes if it is a video pool, or
// else a new one, with room for a whole frame in each buffer. The parent class then completes the
// decision.
gboolean DecideAllocation(GstBaseSrc* base, GstQuery* query) {
  GstCaps* caps = nullptr;
  gst_query_parse_allocation(query, &caps, nullptr);
  GstVideoInfo info;
  if (caps == nullptr || !gst_video_info_from_caps(&info, caps)) return FALSE;
  GstBufferPool* pool = nullptr;
  guint size = static_cast<guint>(GST_VIDEO_INFO_SIZE(&info));
  guint min = 0;
  // Zero means no upper limit on the number of buffers.
  guint max = 0;
  const bool update = gst_query_get_n_allocation_pools(query) > 0;
  if (update) {
    gst_query_parse_nth_allocation_pool(query, 0, &pool, &size, &min, &max);
    // Downstream may propose less than a frame takes: for 640x480 at 24 bits, 4096 is raised to
    // 921600 bytes.
    size = MAX(size, static_cast<guint>(GST_VIDEO_INFO_SIZE(&info)));
  }
  // The video meta option below needs a video pool. Parsing gave us a reference to the proposed
  // pool, so a pool of another kind is released before it is replaced.
  if (pool == nullptr || !GST_IS_VIDEO_BUFFER_POOL(pool)) {
    if (pool != nullptr) gst_object_unref(pool);
    pool = gst_video_buffer_pool_new();
  }
  GstStructure* config = gst_buffer_pool_get_config(pool);
  gst_buffer_pool_config_set_params(config, caps, size, min, max);
  // Buffers carry video meta only if downstream understands it, since the meta can describe
  // strides other than the default.
  if (gst_query_find_allocation_meta(query, GST_VIDEO_META_API_TYPE, nullptr)) {
    gst_buffer_pool_config_add_option(config, GST_BUFFER_POOL_OPTION_VIDEO_META);
  }
  // The pool takes the config over even when it refuses it, which is why the fallback fetches a
  // new one.
  gboolean configured = gst_buffer_pool_set_config(pool, config);
  if (!configured) {
    // A pool may answer with a config of its own; take it if it still holds our frames.
    config = gst_buffer_pool_get_config(pool);
    configured = gst_buffer_pool_config_validate_params(config, caps, size, min, max) &&
                 gst_buffer_pool_set_config(pool, config);
  }
  if (configured) {
    // A proposal already in the query is overwritten at index 0; adding a second entry would leave
    // the old one in front.
    if (update) {
      gst_query_set_nth_allocation_pool(query, 0, pool, size, min, max);
    } else {
      gst_query_add_allocation_pool(query, pool, size, min, max);
    }
  }
  // The query holds its own reference by now, or the pool was not usable and goes away here.
  gst_object_unref(pool);
  return configured &&
         GST_BASE_SRC_CLASS(gst_lumo_src_parent_class)->decide_allocation(base, query);
}

gboolean Query(GstBaseSrc* base, GstQuery* query) {
  if (GST_QUERY_TYPE(query) == GST_QUERY_LATENCY) {
    // A frame is pushed as soon as it is converted: the latency is one frame's time.
    const GstClockTime period = Self(base)->streaming->latency.load();
    // Before two frames have been timed there is no period to report, and the parent class
    // answers. With a shortest period of 40 ms the answer is live, with minimum and maximum both
    // 40 ms.
    if (period != GST_CLOCK_TIME_NONE) {
      gst_query_set_latency(query, TRUE, period, period);
      return TRUE;
    }
  }
  return GST_BASE_SRC_CLASS(gst_lumo_src_parent_class)->query(base, query);
}

GstFlowReturn Fill(GstPushSrc* push, GstBuffer* buffer) {
  GstLumoSrc* self = Self(push);
  Streaming* s = self->streaming;
  // Reached when no format was accepted, or when measuring in Fixate failed and dropped the
  // stream.
  if (s->stream == nullptr) return GST_FLOW_NOT_NEGOTIATED;
  // Right only for the picture left by Fixate; a newly captured frame sets its own time below.
  GstClockTime captured = s->pictureTime;
  if (s->pictureWaiting) {
    s->pictureWaiting = false;
  } else {
    if (!CaptureFrame(self)) return GST_FLOW_ERROR;
    captured = RunningTimeNow(self);
    // The shortest period can still fall while streaming, and latency queries follow it.
    s->latency = s->meter.ShortestPeriod();
  }
  GstVideoFrame frame;
  // Mapping as a video frame honours strides that the buffer's video meta may carry.
  if (!gst_video_frame_map(&frame, &s->info, buffer, GST_MAP_WRITE)) {
    GST_ELEMENT_ERROR(self, RESOURCE, WRITE, ("A buffer could not be written."), (nullptr));
    return GST_FLOW_ERROR;
  }
  // Rows are placed at the buffer's own stride, which can be wider than the pixels of a row.
  lumo::capture::CopyTopDown(s->stream->Picture(),
                             static_cast<uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0)),
                             static_cast<size_t>(GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0)));
  gst_video_frame_unmap(&frame);
  GST_BUFFER_PTS(buffer) = captured;
  GST_BUFFER_DTS(buffer) = GST_CLOCK_TIME_NONE;
  // Left open, as the time until the next frame is not known when this one is pushed.
  GST_BUFFER_DURATION(buffer) = GST_CLOCK_TIME_NONE;
  // Offsets count frames: the first buffer runs from 0 to 1, the second from 1 to 2.
  GST_BUFFER_OFFSET(buffer) = s->frames++;
  GST_BUFFER_OFFSET_END(buffer) = s->frames;
  return GST_FLOW_OK;
}

// --- properties ---

guint LiveOr(const std::optional<CSVideoSource>& live, const std::optional<uint16_t>& asked,
             uint16_t CSVideoSource::*field, guint fallback) {
  // The order is the live record, then the value asked for, then the default. The member pointer
  // selects the field, and its type picks this overload or the signed one below.
  if (live) return live.value().*field;
  return asked ? *asked : fallback;
}

gint LiveOr(const std::optional<CSVideoSource>& live, const std::optional<int32_t>& asked,
            int32_t CSVideoSource::*field, gint fallback) {
  if (live) return live.value().*field;
  return asked ? *asked : fallback;
}

void SetProperty(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
  GstLumoSrc* self = Self(object);
  PictureSettings change;
  switch (id) {
    case PROP_CAMERA: {
      ObjectLock lock(self);
      // Not a picture setting, so it leaves without going through Request.
      self->props->camera = g_value_get_int(value);
      return;
    }
    case PROP_QUALITY:
    case PROP_ZOOM: {
      {
        ObjectLock lock(self);
        (id == PROP_QUALITY ? self->props->quality : self->props->zoom) = g_value_get_enum(value);
      }
      // Takes effect through a new negotiation, which the next frame asks for.
      gst_pad_mark_reconfigure(GST_BASE_SRC_PAD(object));
      return;
    }
    case PROP_AUTO_EXPOSURE:
      change.autoExposure = g_value_get_boolean(value) != FALSE;
      break;
    case PROP_BRIGHTNESS:
      change.brightness = static_cast<uint16_t>(g_value_get_uint(value));
      break;
    case PROP_SHUTTER:
      // GObject checks a value against the installed range before it gets here, at most 65535 for
      // shutter and gain, so the narrowing loses nothing.
      change.shutter = static_cast<uint16_t>(g_value_get_uint(value));
      break;
    case PROP_GAIN:
      change.gain = static_cast<uint16_t>(g_value_get_uint(value));
      break;
    case PROP_AUTO_WHITE_BALANCE:
      change.autoWhiteBalance = g_value_get_boolean(value) != FALSE;
      break;
    case PROP_RED:
      change.red = g_value_get_int(value);
      break;
    case PROP_GREEN:
      change.green = g_value_get_int(value);
      break;
    case PROP_BLUE:
      change.blue = g_value_get_int(value);
      break;
    case PROP_GAMMA:
      change.gamma = static_cast<uint16_t>(g_value_get_uint(value));
      break;
    case PROP_SHARPNESS:
      change.sharpness = g_value_get_enum(value);
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
      // Returns instead of breaking, so an unknown id does not reach Request with an empty change.
      return;
  }
  // `change` has exactly one field set at this point, the one that belongs to `id`.
  Request(self, change);
}

void GetProperty(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
  GstLumoSrc* self = Self(object);
  // Held for the whole read, so that the live record and the pending changes belong together.
  ObjectLock lock(self);
  const Properties& p = *self->props;
  // While streaming: what the camera runs with, changed by what was asked since the last frame,
  // as it runs from the next one.
  std::optional<CSVideoSource> live = p.live;
  // Applied to the local copy only: with a live gain of 1800 and 2000 pending, the property reads
  // 2000 while the shared record still says 1800.
  if (live) p.pending.ApplyTo(&*live);
  switch (id) {
    case PROP_CAMERA:
      g_value_set_int(value, p.camera);
      break;
    case PROP_QUALITY:
      g_value_set_enum(value, p.quality);
      break;
    case PROP_ZOOM:
      g_value_set_enum(value, p.zoom);
      break;
    case PROP_AUTO_EXPOSURE:
      // The record is interpreted by a helper here instead of being read through a member pointer,
      // so LiveOr does not fit.
      g_value_set_boolean(value, live ? lumo::capture::AutoExposure(*live)
                                      : p.requested.autoExposure.value_or(kDefaultAutoExposure));
      break;
    case PROP_BRIGHTNESS:
      g_value_set_uint(value, LiveOr(live, p.requested.brightness, &CSVideoSource::Brightness,
                                     kDefaultBrightness));
      break;
    case PROP_SHUTTER:
      g_value_set_uint(value,
                       LiveOr(live, p.requested.shutter, &CSVideoSource::Shutter, kDefaultShutter));
      break;
    case PROP_GAIN:
      g_value_set_uint(value, LiveOr(live, p.requested.gain, &CSVideoSource::Gain, kDefaultGain));
      break;
    case PROP_AUTO_WHITE_BALANCE:
      g_value_set_boolean(value,
                          live ? live->AutoWhiteBalance != 0
                               : p.requested.autoWhiteBalance.value_or(kDefaultAutoWhiteBalance));
      break;
    case PROP_RED:
      g_value_set_int(value, LiveOr(live, p.requested.red, &CSVideoSource::Red, 0));
      break;
    case PROP_GREEN:
      g_value_set_int(value, LiveOr(live, p.requested.green, &CSVideoSource::Green, 0));
      break;
    case PROP_BLUE:
      g_value_set_int(value, LiveOr(live, p.requested.blue, &CSVideoSource::Blue, 0));
      break;
    case PROP_GAMMA:
      g_value_set_uint(value,
                       LiveOr(live, p.requested.gamma, &CSVideoSource::Gamma, kDefaultGamma));
      break;
    case PROP_SHARPNESS:
      g_value_set_enum(
          value, live ? live->Sharpness
                      : p.requested.sharpness.value_or(static_cast<gint>(Sharpness::kStandard)));
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
      break;
  }
}

// --- colour balance ---

const GList* ListChannels(GstColorBalance* balance) { return Self(balance)->channels; }

void SetChannelValue(GstColorBalance* balance, GstColorBalanceChannel* channel, gint value) {
  if (g_strcmp0(channel->label, kBrightnessChannel) != 0) return;
  PictureSettings change;
  // Clamped before the cast, which would turn -5 into 65531.
  change.brightness = static_cast<uint16_t>(CLAMP(value, 0, static_cast<gint>(kBrightnessLimit)));
  Request(Self(balance), change);
  // Request changes the setting without going through g_object_set, so property listeners have to
  // be told here.
  g_object_notify(G_OBJECT(balance), "brightness");
  // Reports the clamped value, which may differ from the one passed in.
  gst_color_balance_value_changed(balance, channel, *change.brightness);
}

gint GetChannelValue(GstColorBalance* balance, GstColorBalanceChannel* channel) {
  if (g_strcmp0(channel->label, kBrightnessChannel) != 0) return 0;
  guint brightness = 0;
  // Read through the property, so live, pending and default values are resolved as in GetProperty.
  // That takes the object lock, so the caller must not hold it.
  g_object_get(balance, "brightness", &brightness, nullptr);
  return static_cast<gint>(brightness);
}

GstColorBalanceType BalanceType(GstColorBalance*) { return GST_COLOR_BALANCE_HARDWARE; }

// --- life ---

void Finalize(GObject* object) {
  GstLumoSrc* self = Self(object);
  delete self->streaming;
  delete self->props;
  g_list_free_full(self->channels, g_object_unref);
  // Comes last, because the parent class goes on to tear down the instance itself.
  G_OBJECT_CLASS(gst_lumo_src_parent_class)->finalize(object);
}

// For the settings that may change while streaming; being controllable, they can also be driven by
// GStreamer's control bindings.
constexpr GParamFlags kReadWrite =
    static_cast<GParamFlags>(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS | GST_PARAM_CONTROLLABLE);

// The ranges given here are what the casts in SetProperty rely on. `camera` has flags of its own,
// marking it as changeable up to the READY state, because only Start acts on it.
void InstallProperties(GObjectClass* object_class) {
  g_object_class_install_property(
      object_class, PROP_CAMERA,
      g_param_spec_int("camera", "Camera",
                       "Which plugged camera, by the driver's device number (LUMODRV0 is 0); -1: "
                       "the first the transport finds",
                       kTransportsCamera, kHighestCamera, kTransportsCamera,
                       static_cast<GParamFlags>(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS |
                                                GST_PARAM_MUTABLE_READY)));
  g_object_class_install_property(
      object_class, PROP_QUALITY,
      g_param_spec_enum("quality", "Quality", "Colour rendering, fast or high quality",
                        QualityType(), kStored, kReadWrite));
  g_object_class_install_property(
      object_class, PROP_ZOOM,
      g_param_spec_enum("zoom", "Zoom", "A window of the sensor, or the whole field scaled",
                        ZoomType(), kStored, kReadWrite));
  g_object_class_install_property(
      object_class, PROP_AUTO_EXPOSURE,
      g_param_spec_boolean("auto-exposure", "Automatic exposure",
                           "Shutter and gain follow the picture (default: as stored)",
                           kDefaultAutoExposure, kReadWrite));
  g_object_class_install_property(
      object_class, PROP_BRIGHTNESS,
      g_param_spec_uint("brightness", "Brightness",
                        "Target brightness above black of the automatic exposure", 0,
                        kBrightnessLimit, kDefaultBrightness, kReadWrite));
  g_object_class_install_property(
      object_class, PROP_SHUTTER,
      g_param_spec_uint("shutter", "Shutter",
                        "Exposure time setting, within the camera's bounds; the automatic "
                        "exposure moves it",
                        0, G_MAXUINT16, kDefaultShutter, kReadWrite));
  g_object_class_install_property(
      object_class, PROP_GAIN,
      g_param_spec_uint("gain", "Gain",
                        "Gain setting, within the camera's bounds; the automatic exposure moves it",
                        0, G_MAXUINT16, kDefaultGain, kReadWrite));
  g_object_class_install_property(
      object_class, PROP_AUTO_WHITE_BALANCE,
      g_param_spec_boolean("auto-white-balance", "Automatic white balance",
                           "Off: the red, green and blue settings apply", kDefaultAutoWhiteBalance,
                           kReadWrite));
  // The three gains differ only in id and names, so one loop gives them the same symmetric range
  // around neutral 0.
  const struct {
    guint id;
    const char* name;
    const char* nick;
  } colours[] = {
      {PROP_RED, "red", "Red"}, {PROP_GREEN, "green", "Green"}, {PROP_BLUE, "blue", "Blue"}};
  for (const auto& colour : colours) {
    g_object_class_install_property(
        object_class, colour.id,
        g_param_spec_int(colour.name, colour.nick, "Manual white balance, 0 neutral",
                         -kWhiteBalanceLimit, kWhiteBalanceLimit, 0, kReadWrite));
  }
  g_object_class_install_property(object_class, PROP_GAMMA,
                                  g_param_spec_uint("gamma", "Gamma", "Gamma times 10", kGammaMin,
                                                    kGammaMax, kDefaultGamma, kReadWrite));
  g_object_class_install_property(
      object_class, PROP_SHARPNESS,
      g_param_spec_enum("sharpness", "Sharpness", "Edge enhancement", SharpnessType(),
                        static_cast<gint>(Sharpness::kStandard), kReadWrite));
}

}  // namespace

static void gst_lumo_src_class_init(GstLumoSrcClass* klass) {
  GST_DEBUG_CATEGORY_INIT(lumo_src_debug, "lumosrc", 0, "Lumo camera source");
  GObjectClass* object_class = G_OBJECT_CLASS(klass);
  GstElementClass* element_class = GST_ELEMENT_CLASS(klass);
  GstBaseSrcClass* base_class = GST_BASE_SRC_CLASS(klass);
  GstPushSrcClass* push_class = GST_PUSH_SRC_CLASS(klass);

  object_class->set_property = SetProperty;
  object_class->get_property = GetProperty;
  object_class->finalize = Finalize;
  InstallProperties(object_class);

  GstCaps* caps = lumo::gst::TemplateCaps();
  gst_element_class_add_pad_template(
      element_class, gst_pad_template_new("src", GST_PAD_SRC, GST_PAD_ALWAYS, caps));
  // The pad template keeps its own reference.
  gst_caps_unref(caps);
  gst_element_class_set_static_metadata(element_class, "Lumo camera source",
                                        "Source/Video/Hardware",
                                        "Live video from a Lumo USB camera through its capture "
                                        "controller, with automatic exposure and white balance",
                                        "Lumo host software");
  // Lets GStreamer's plugin documentation include these enum types.
  gst_type_mark_as_plugin_api(QualityType(), static_cast<GstPluginAPIFlags>(0));
  gst_type_mark_as_plugin_api(ZoomType(), static_cast<GstPluginAPIFlags>(0));
  gst_type_mark_as_plugin_api(SharpnessType(), static_cast<GstPluginAPIFlags>(0));

  base_class->start = Start;
  base_class->stop = Stop;
  base_class->get_caps = GetCaps;
  base_class->fixate = Fixate;
  base_class->set_caps = SetCaps;
  base_class->decide_allocation = DecideAllocation;
  base_class->query = Query;
  // With `fill` the base class supplies the buffer, from the pool settled in DecideAllocation, and
  // Fill only writes into it.
  push_class->fill = Fill;
}

static void gst_lumo_src_init(GstLumoSrc* self) {
  self->props = new Properties;
  self->streaming = new Streaming;
  GstColorBalanceChannel* brightness =
      GST_COLOR_BALANCE_CHANNEL(g_object_new(GST_TYPE_COLOR_BALANCE_CHANNEL, nullptr));
  brightness->label = g_strdup(kBrightnessChannel);
  brightness->min_value = 0;
  brightness->max_value = static_cast<gint>(kBrightnessLimit);
  // The list takes over the channel's only reference; Finalize releases it.
  self->channels = g_list_append(nullptr, brightness);
  // As a live source it is asked for buffers only while the pipeline is playing.
  gst_base_src_set_live(GST_BASE_SRC(self), TRUE);
  // Buffers are stamped in running time, which needs a segment in time format instead of the
  // default bytes.
  gst_base_src_set_format(GST_BASE_SRC(self), GST_FORMAT_TIME);
}

// Connects the colour balance interface to the brightness property, so both ways of setting it end
// in Request.
static void gst_lumo_src_color_balance_init(GstColorBalanceInterface* iface) {
  iface->list_channels = ListChannels;
  iface->set_value = SetChannelValue;
  iface->get_value = GetChannelValue;
  iface->get_balance_type = BalanceType;
}
