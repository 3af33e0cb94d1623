CMakeFiles/revuva_reader.dir/src/reader/BRAWSART.cpp.o: \
 /work/main/src/reader/BRAWSART.cpp /usr/include/stdc-predef.h \
 /work/main/src/reader/BRAWSART.h
