// VDR's channels.conf, output only:
//
//   Name;Provider:Frequency:Parameters:Source:Srate:VPID:APID:TPID:CAID:SID:NID:TID:RID
//
// Satellite frequencies in MHz, cable and terrestrial ones in kHz, symbol
// rates in kSym/s; the source is "S19.2E" from the satellite position, "C"
// or "T". IPTV channels have no VDR source and are left out.

#include <algorithm>

#include "formats/format_table.hpp"
#include "tool_support.hpp"

namespace selvane::tool {
namespace {

using SelvaneEngine::CChannel;
using SelvaneEngine::EFecValues;
using SelvaneEngine::EStreamTypes;
using SelvaneEngine::ETunerTypes;

// VDR's "C" parameter: the code rate's digits, 0 for none, 999 for auto.
std::string fec_code(EFecValues fec) {
  switch (fec) {
    case EFecValues::FEC_1_2: return "12";
    case EFecValues::FEC_2_3: return "23";
    case EFecValues::FEC_3_4: return "34";
    case EFecValues::FEC_3_5: return "35";
    case EFecValues::FEC_4_5: return "45";
    case EFecValues::FEC_5_6: return "56";
    case EFecValues::FEC_7_8: return "78";
    case EFecValues::FEC_8_9: return "89";
    default: return "999";
  }
}

// ':' separates the fields; VDR spells it '|' inside a name.
std::string field_text(std::string text) {
  std::replace(text.begin(), text.end(), ':', '|');
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

std::string language_of(const SelvaneEngine::CChannelLngStream& s) {
  std::string code;
  const std::uint32_t value = s.m_LanguageID.GetAsUInt();
  for (int i = 0; i < 3; ++i) {
    const char c = static_cast<char>((value >> (8 * i)) & 0xFF);
    if (c < 'a' || c > 'z') break;
    code.push_back(c);
  }
  return code.empty() ? "" : "=" + code;
}

std::optional<std::string> vdr_line(const CChannel& c, const units& u) {
  const auto type = c.m_ID.m_DevID.m_Type;
  const std::int64_t hz = frequency_in_hz(c.m_ID.m_Frequency, u);
  const std::int64_t ksym = symbol_rate_in_sym(c.m_SymbolRate, u) / 1000;
  std::string frequency, parameters, source, rate = "0";
  switch (type) {
    case ETunerTypes::DVB_S:
      frequency = std::to_string(hz / 1000000);
      parameters = std::string(c.m_IsVertPol ? "V" : "H") + "C" + fec_code(c.m_FEC) + (c.m_bIsDVB_S2 ? "S1" : "S0");
      source = "S" + position_text(c.m_ID.m_SatPosition);
      if (source.ends_with(".0E") || source.ends_with(".0W")) source.erase(source.size() - 3, 2);
      rate = std::to_string(ksym);
      break;
    case ETunerTypes::DVB_C:
      frequency = std::to_string(hz / 1000);
      parameters = "C" + fec_code(c.m_FEC) + (c.m_Qam != 0 ? "M" + std::to_string(c.m_Qam) : "");
      source = "C";
      rate = std::to_string(ksym);
      break;
    case ETunerTypes::DVB_T:
      frequency = std::to_string(hz / 1000);
      parameters = "S0";
      source = "T";
      break;
    default: return std::nullopt;
  }
  std::string video = std::to_string(c.m_VideoPID);
  if (c.m_PCR_PID != 0 && c.m_PCR_PID != c.m_VideoPID) video += "+" + std::to_string(c.m_PCR_PID);
  std::string audio, dolby, ca;
  if (c.m_LngStreams)
    for (const auto& s : *c.m_LngStreams) {
      const std::string pid = std::to_string(static_cast<std::uint16_t>(s.m_Pid)) + language_of(s);
      if (s.m_StreamType == EStreamTypes::EST_AUDIO) audio += (audio.empty() ? "" : ",") + pid;
      if (s.m_StreamType == EStreamTypes::EST_AC3_AUDIO) dolby += (dolby.empty() ? "" : ",") + pid;
      if (s.m_StreamType == EStreamTypes::EST_CA_SYSTEM && s.GetCaType() != 0) ca += (ca.empty() ? "" : ",") + hex_digits(s.GetCaType());
    }
  if (audio.empty()) audio = "0";
  if (!dolby.empty()) audio += ";" + dolby;
  // "FF": scrambled by a system the list does not name.
  if (ca.empty()) ca = c.IsScrambled() ? "FF" : "0";
  std::string name = field_text(utf8_text(c.m_Caption));
  if (c.m_ProviderLabel && !c.m_ProviderLabel->empty()) name += ";" + field_text(utf8_text(c.m_ProviderLabel));
  return name + ":" + frequency + ":" + parameters + ":" + source + ":" + rate + ":" + video + ":" + audio + ":" +
         std::to_string(c.m_TeletextPID) + ":" + ca + ":" + std::to_string(c.m_ID.m_SID) + ":" +
         std::to_string(c.m_ID.m_NID) + ":" + std::to_string(c.m_ID.m_TID) + ":0\n";
}

std::string write_vdr(const ChFormat::ChannelList& channels, conversion& how) {
  const units u = settle_units(how.units, channels);
  std::string out;
  for (const auto& c : channels) {
    if (const auto line = vdr_line(*c, u)) {
      out += *line;
      ++how.written;
    } else {
      how.losses.add("channels that are neither satellite, cable nor terrestrial have no VDR line",
                     channel_place(c->m_Caption));
    }
  }
  return out;
}

}  // namespace

const channel_format vdr_format = {"vdr", "VDR's channels.conf", {"channels.conf"}, nullptr, write_vdr};

}  // namespace selvane::tool
