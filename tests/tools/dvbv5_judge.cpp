// SPDX-License-Identifier: MIT
// libdvbv5's own reading of a dvbv5 channel file, for the tests to judge the
// tool's files by: each entry as "[name]" and then one "KEY = value" line for
// every property libdvbv5 read (its enumerations by libdvbv5's own names),
// its service, network and transport ids, its satellite number (-1 for
// none), its PIDs and its virtual channel.
//
//   selvane_dvbv5_judge FILE

#include <libdvbv5/dvb-fe.h>
#include <libdvbv5/dvb-file.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: selvane_dvbv5_judge FILE\n");
    return 2;
  }
  dvb_file* file = dvb_read_file_format(argv[1], 0, FILE_DVBV5);
  if (file == nullptr) return 1;
  for (const dvb_entry* e = file->first_entry; e != nullptr; e = e->next) {
    std::printf("[%s]\n", e->channel != nullptr ? e->channel : "");
    for (unsigned i = 0; i < e->n_props; ++i) {
      const unsigned cmd = e->props[i].cmd;
      const unsigned value = e->props[i].u.data;
      const char* name = dvb_cmd_name(static_cast<int>(cmd));
      const char* const* names = dvb_attr_names(static_cast<int>(cmd));
      const char* text = nullptr;
      if (names != nullptr) {
        unsigned count = 0;
        while (names[count] != nullptr) ++count;
        if (value < count) text = names[value];
      }
      if (text != nullptr) {
        std::printf("%s = %s\n", name != nullptr ? name : "?", text);
      } else {
        std::printf("%s = %u\n", name != nullptr ? name : "?", value);
      }
    }
    std::printf("SERVICE_ID = %u\nNETWORK_ID = %u\nTRANSPORT_ID = %u\nSAT_NUMBER = %d\n", e->service_id,
                e->network_id, e->transport_id, e->sat_number);
    for (unsigned i = 0; i < e->video_pid_len; ++i) std::printf("VIDEO_PID = %u\n", e->video_pid[i]);
    for (unsigned i = 0; i < e->audio_pid_len; ++i) std::printf("AUDIO_PID = %u\n", e->audio_pid[i]);
    if (e->vchannel != nullptr) std::printf("VCHANNEL = %s\n", e->vchannel);
  }
  dvb_file_free(file);
  return 0;
}
