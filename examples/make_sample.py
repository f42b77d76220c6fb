#!/usr/bin/env python3
"""Writes sample.trk: a drive once round the Imperial Palace in Tokyo.

The route is a handful of waypoints read off a map (Tokyo datum, as the
units of the time recorded it), with points laid evenly between them, one
every few hundred metres: 40 points in all. Run it from this folder.
"""

# (latitude, longitude) in degrees, Tokyo datum.
WAYPOINTS = [
    (35.67802, 139.77033),  # Tokyo Station, Marunouchi side
    (35.68162, 139.76452),  # Ote-mon
    (35.68668, 139.76174),  # Takebashi
    (35.69055, 139.75412),  # Kitanomaru, Shimizu-mon
    (35.68518, 139.74711),  # Chidorigafuchi
    (35.68108, 139.74525),  # Hanzomon
    (35.67428, 139.74960),  # Sakuradamon
    (35.67517, 139.75918),  # Hibiya
    (35.67802, 139.77033),  # back at Tokyo Station
]
POINTS = 40
UNITS_PER_DEGREE = 28800  # eighths of an arc-second


def units(degrees):
    return round(degrees * UNITS_PER_DEGREE)


def route():
    legs = len(WAYPOINTS) - 1
    for i in range(POINTS):
        t = i * legs / (POINTS - 1)
        leg = min(int(t), legs - 1)
        f = t - leg
        (lat0, lon0), (lat1, lon1) = WAYPOINTS[leg], WAYPOINTS[leg + 1]
        yield lat0 + (lat1 - lat0) * f, lon0 + (lon1 - lon0) * f


def main():
    header = bytearray(144)
    header[0:8] = b"TRAC1.00"
    header[12:19] = bytes([0x20, 0x03, 0x05, 0x18, 0x10, 0x15, 0x30])  # 2003-05-18 10:15:30
    header[34:36] = POINTS.to_bytes(2, "big")
    name = "皇居一周ドライブ".encode("cp932")  # "a drive round the palace"
    header[72 : 72 + len(name)] = name
    records = bytearray()
    for lat, lon in route():
        records += units(lon).to_bytes(3, "big") + b"\0" + units(lat).to_bytes(3, "big") + b"\0"
    with open("sample.trk", "wb") as f:
        f.write(header + records)


if __name__ == "__main__":
    main()
