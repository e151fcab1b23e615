#include "testhost/record/CoordinateText.h"

std::string PointText(POINT pt) {
    return "(" + std::to_string(pt.x) + ", " + std::to_string(pt.y) + ")";
}

std::string RectText(const RECT& rect) {
    return "(" + std::to_string(rect.left) + ", " + std::to_string(rect.top) + ", " +
           std::to_string(rect.right) + ", " + std::to_string(rect.bottom) + ")";
}

std::string RectCornersText(const RECT& rect) {
    return PointText({rect.left, rect.top}) + " - " + PointText({rect.right, rect.bottom});
}
