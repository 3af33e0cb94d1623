CMakeFiles/revuva_log.dir/src/log/SORT.cpp.o: /work/main/src/log/SORT.cpp \
 /usr/include/stdc-predef.h /work/main/src/log/SORT.h
