#include "graphics/compat.h"

namespace graphics {

bool IsCompatible(std::uint8_t drawingDriver, std::uint8_t detectedDriver) {
    switch (drawingDriver) {
    case 1: // CGA modes are emulated by every adapter but Hercules, unknown numbers included
        return detectedDriver != 7;
    case 2:
        return detectedDriver == 2 || detectedDriver == 3 || detectedDriver == 4 ||
               detectedDriver == 5 || detectedDriver == 9;
    case 3:
    case 4:
    case 5:
        return detectedDriver == 3 || detectedDriver == 4 || detectedDriver == 5 ||
               detectedDriver == 9;
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
        return detectedDriver == drawingDriver;
    default:
        return false;
    }
}

std::string AdapterName(std::int16_t driver) {
    switch (driver) {
    case 1:
        return "CGA";
    case 2:
        return "MCGA";
    case 3:
        return "EGA";
    case 4:
        return "EGA 64";
    case 5:
        return "EGA Monocromatica";
    case 6:
        return "IBM 8514";
    case 7:
        return "Hercules";
    case 8:
        return "ATT 400";
    case 9:
        return "VGA";
    case 10:
        return "PC 3270";
    default:
        return "sconosciuta al momento";
    }
}

} // namespace graphics
