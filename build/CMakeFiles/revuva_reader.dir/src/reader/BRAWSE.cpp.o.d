CMakeFiles/revuva_reader.dir/src/reader/BRAWSE.cpp.o: \
 /work/main/src/reader/BRAWSE.cpp /usr/include/stdc-predef.h \
 /work/main/src/reader/BRAWSE.h
