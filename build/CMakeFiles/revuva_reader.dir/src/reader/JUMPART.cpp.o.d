CMakeFiles/revuva_reader.dir/src/reader/JUMPART.cpp.o: \
 /work/main/src/reader/JUMPART.cpp /usr/include/stdc-predef.h \
 /work/main/src/reader/JUMPART.h
